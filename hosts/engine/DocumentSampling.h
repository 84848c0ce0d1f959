// How the engine turns document samples into the samples of a request: rows copied at rate 1,
// block means at a reduced rate, paddings outside the document (the rules are in Engine.h).
#pragma once

#include <cstdint>

#include "hosts/engine/Engine.h"

namespace corvantix::hosts {

// One requested rectangle (in the coordinates of its rate) and how to fill it.
struct SampleRequest {
  PiRect32 rect{};
  int16_t loPlane = 0, hiPlane = -1;
  int32_t rate = 1;
  int16_t padding = kPiPaddingEdgeReplicate;
};

// A side of the document at `rate`: the last block may be partial.
int32_t reducedSize(int32_t size, int32_t rate);
bool insideReduced(const EngineDocument& document, const SampleRequest& request);

// Fills `to` with the request's planes of the document, interleaved.
void sampleDocument(const EngineDocument& document, const SampleRequest& request, uint8_t* to);
// Fills `to` with the request's samples of the document's mask.
void sampleMask(const EngineDocument& document, const SampleRequest& request, uint8_t* to);

// The document at `rate` as a document of its own, selection included: rate 1 requests of it
// are the rate `rate` requests of the document inside it.
EngineDocument reducedDocument(const EngineDocument& document, int32_t rate);

}  // namespace corvantix::hosts
