// The engine's descriptors through the procedure tables a plug-in receives.
#include "EngineFixture.h"

namespace corvantix::hosts {

namespace {

// Adds the descriptor read and write tables to the probe engine. The tests call them directly, in
// the place of a plug-in.
class DescriptorTest : public ProbeEngineTest {
 protected:
  void SetUp() override {
    ProbeEngineTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so this one still runs
    // and must not touch a null engine.
    if (!engine) return;
    engine->document = makeDocument(1, 1, kPiModeRgb);
    ASSERT_EQ(engineCall(*engine, kPiSelectorPrepare), kPiNoError);  // puts the tables into the record
    read = engine->record.descriptorParameters->readDescriptorProcs;
    write = engine->record.descriptorParameters->writeDescriptorProcs;
  }
  // Opens a write token, lets the callback put its values and closes the token, which yields the
  // descriptor handle. The handle is not installed in the record; a test that wants it there
  // assigns it. The callback is a plain function pointer, so lambdas passed here cannot capture.
  PiHandle written(void (*puts)(PiWriteDescriptorProcs*, PiWriteToken)) {
    PiWriteToken token = write->openWriteDescriptorProc();
    puts(write, token);
    PiHandle descriptor = nullptr;
    EXPECT_EQ(write->closeWriteDescriptorProc(token, &descriptor), kPiNoError);
    return descriptor;
  }
  // Both tables stay null until SetUp has made the Prepare call, which puts them into the record.
  PiReadDescriptorProcs* read = nullptr;
  PiWriteDescriptorProcs* write = nullptr;
};

TEST_F(DescriptorTest, WrittenValuesReadBackInOrderWithTheirTypes) {
  PiHandle descriptor = written([](PiWriteDescriptorProcs* w, PiWriteToken t) {
    const double pi = 3.25;
    w->putIntegerProc(t, piKey("0001"), -7);
    w->putFloatProc(t, piKey("0042"), &pi);
    w->putBooleanProc(t, piKey("0021"), 5);  // any non-zero is true
    w->putEnumeratedProc(t, piKey("sgky"), piKey("sgty"), piKey("<NO>"));
    w->putIntegerProc(t, piKey("0001"), 142);  // again: takes the new value, keeps its place
  });
  ASSERT_NE(descriptor, nullptr);

  // The key array ends with a zero key, which is how its length is known.
  const PiKey keys[] = {piKey("0001"), piKey("0042"), piKey("0021"), piKey("sgky"), 0};
  PiReadToken token = read->openReadDescriptorProc(descriptor, keys);
  ASSERT_NE(token, nullptr);
  PiKey key = 0, type = 0;
  // Starts at -1 so that the check for 0 proves getKeyProc wrote the flags.
  int32_t flags = -1;
  std::vector<PiKey> order;
  int32_t integer = 0;
  double number = 0;
  PiBoolean boolean = 0;
  PiKey enumerated = 0;
  // getKeyProc moves to the next value and returns false at the end; the typed gets read the value
  // it stopped at.
  while (read->getKeyProc(token, &key, &type, &flags)) {
    order.push_back(key);
    EXPECT_EQ(flags, 0);
    if (key == piKey("0001")) {
      EXPECT_EQ(read->getIntegerProc(token, &integer), kPiNoError);
    }
    if (key == piKey("0042")) {
      EXPECT_EQ(read->getFloatProc(token, &number), kPiNoError);
    }
    if (key == piKey("0021")) {
      EXPECT_EQ(read->getBooleanProc(token, &boolean), kPiNoError);
    }
    if (key == piKey("sgky")) {
      EXPECT_EQ(read->getEnumeratedProc(token, &enumerated), kPiNoError);
    }
  }
  // '0001' was put first and again last, yet it appears once and in first place.
  EXPECT_EQ(order, (std::vector<PiKey>{piKey("0001"), piKey("0042"), piKey("0021"), piKey("sgky")}));
  EXPECT_EQ(integer, 142);
  EXPECT_EQ(number, 3.25);
  // 5 was put, and the stored boolean reads back as exactly 1.
  EXPECT_EQ(boolean, 1);
  EXPECT_EQ(enumerated, piKey("<NO>"));
  EXPECT_EQ(read->closeReadDescriptorProc(token), kPiNoError);

  const auto inspected = engineDescriptor(*engine);
  EXPECT_FALSE(inspected);  // written, but not yet the host's descriptor
  // engineDescriptor looks at the record's descriptor field, so the handle becomes visible through
  // it once assigned here.
  engine->record.descriptorParameters->descriptor = descriptor;
  ASSERT_TRUE(engineDescriptor(*engine));
  // Index 3 is 'sgky' because the second put of '0001' added no entry. getEnumeratedProc hands out
  // the value alone, so the enum type is checked here.
  EXPECT_EQ((*engineDescriptor(*engine))[3].enumType, piKey("sgty"));
}

TEST_F(DescriptorTest, KeysOutsideTheKeyArrayArePassedOverAndMissingOnesReported) {
  // The one wanted key sits between two that the key array below does not name, so skipping is
  // tested both before and after it.
  setEngineDescriptor(
      *engine, {descriptorInteger(piKey("zzzz"), 1), descriptorEnumerated(piKey("sgky"), piKey("sgty"), piKey("sg07")),
                descriptorFloat(piKey("yyyy"), 2)});
  PiHandle descriptor = engine->record.descriptorParameters->descriptor;
  const PiKey keys[] = {piKey("0001"), piKey("sgky"), 0};
  PiReadToken token = read->openReadDescriptorProc(descriptor, keys);
  PiKey key = 0;
  // The type and flags pointers may be null when the caller wants just the key.
  ASSERT_TRUE(read->getKeyProc(token, &key, nullptr, nullptr));
  EXPECT_EQ(key, piKey("sgky"));
  EXPECT_FALSE(read->getKeyProc(token, &key, nullptr, nullptr));
  // The close reports the gap: 'sgky' was found, but '0001' was asked for and is not in the
  // descriptor.
  EXPECT_EQ(read->closeReadDescriptorProc(token), kDescriptorMissingKeys);  // '0001' never came

  token = read->openReadDescriptorProc(descriptor, nullptr);  // no key array: every key
  int count = 0;
  while (read->getKeyProc(token, &key, nullptr, nullptr)) ++count;
  EXPECT_EQ(count, 3);
  EXPECT_EQ(read->closeReadDescriptorProc(token), kPiNoError);
}

TEST_F(DescriptorTest, TypedGetsOfTheWrongTypeFailAndLeaveTheValue) {
  setEngineDescriptor(*engine, {descriptorInteger(piKey("0001"), 300), descriptorFloat(piKey("0050"), 0.75)});
  PiReadToken token = read->openReadDescriptorProc(engine->record.descriptorParameters->descriptor, nullptr);
  // Here and below, the outputs start at values the descriptor does not hold, so a failed get that
  // wrote something would show.
  int32_t integer = -1;
  EXPECT_EQ(read->getIntegerProc(token, &integer), kDescriptorNoCurrentKey);  // before getKey
  PiKey key = 0;
  ASSERT_TRUE(read->getKeyProc(token, &key, nullptr, nullptr));
  double number = -1;
  PiBoolean boolean = 9;
  PiKey enumerated = 9;
  EXPECT_EQ(read->getFloatProc(token, &number), kDescriptorWrongType);
  EXPECT_EQ(read->getBooleanProc(token, &boolean), kDescriptorWrongType);
  EXPECT_EQ(read->getEnumeratedProc(token, &enumerated), kDescriptorWrongType);
  EXPECT_EQ(number, -1);
  EXPECT_EQ(boolean, 9);
  EXPECT_EQ(enumerated, 9u);
  // A pinned get still delivers a value when it reports pinning: 300 in the range 0 to 255 gives
  // 255, while in 0 to 1000 it passes unchanged with no error.
  EXPECT_EQ(read->getPinnedIntegerProc(token, 0, 255, &integer), kDescriptorPinned);
  EXPECT_EQ(integer, 255);
  EXPECT_EQ(read->getPinnedIntegerProc(token, 0, 1000, &integer), kPiNoError);
  EXPECT_EQ(integer, 300);
  ASSERT_TRUE(read->getKeyProc(token, &key, nullptr, nullptr));
  // The same for floats, whose limits are passed by address: 0.75 is above 0.5 and comes back as
  // 0.5.
  const double low = 0, high = 0.5;
  EXPECT_EQ(read->getPinnedFloatProc(token, &low, &high, &number), kDescriptorPinned);
  EXPECT_EQ(number, 0.5);
  EXPECT_EQ(read->getIntegerProc(token, &integer), kDescriptorWrongType);
  PiHandle text = nullptr;
  EXPECT_EQ(read->getTextProc(token, &text), kDescriptorUnsupported);
  // Stepping past the last value leaves no current key, so a typed get then fails as it did before
  // the first getKeyProc.
  EXPECT_FALSE(read->getKeyProc(token, &key, nullptr, nullptr));
  EXPECT_EQ(read->getFloatProc(token, &number), kDescriptorNoCurrentKey);  // after the end
  EXPECT_EQ(read->closeReadDescriptorProc(token), kPiNoError);
}

TEST_F(DescriptorTest, ForeignHandlesAndTokensAreRefused) {
  EXPECT_EQ(read->openReadDescriptorProc(nullptr, nullptr), nullptr);
  int32_t dummy = 0;
  // The address of a local is non-null but was not issued by the engine, so refusing it takes more
  // than a null check.
  PiHandle bogus = reinterpret_cast<PiHandle>(&dummy);
  EXPECT_EQ(read->openReadDescriptorProc(bogus, nullptr), nullptr);
  EXPECT_EQ(read->closeReadDescriptorProc(reinterpret_cast<PiReadToken>(&dummy)), kPiBadParameters);
  EXPECT_EQ(write->putIntegerProc(reinterpret_cast<PiWriteToken>(&dummy), piKey("0001"), 1), kPiBadParameters);
  PiWriteToken token = write->openWriteDescriptorProc();
  // A refused put does not spoil the token: the close below still succeeds and gives a descriptor
  // with nothing in it.
  EXPECT_EQ(write->putTextProc(token, piKey("TEXT"), nullptr), kDescriptorUnsupported);
  PiHandle descriptor = nullptr;
  EXPECT_EQ(write->closeWriteDescriptorProc(token, &descriptor), kPiNoError);
  EXPECT_EQ(engineHandleData(*engine, descriptor).size(), 0u);                       // an empty descriptor
  EXPECT_EQ(write->closeWriteDescriptorProc(token, &descriptor), kPiBadParameters);  // already closed
}

TEST_F(DescriptorTest, DisposingTheHostsDescriptorThroughTheHandleProcsClearsIt) {
  setEngineDescriptor(*engine, {descriptorBoolean(piKey("0039"), true)});
  // Taken after the descriptor is installed, so the dispose must lower the count by exactly one.
  const int32_t live = engine->counters.liveHandles;
  engine->record.handleProcs->disposeProc(engine->record.descriptorParameters->descriptor);
  // The test empties the field itself, so engineDescriptor below finds no handle there.
  engine->record.descriptorParameters->descriptor = nullptr;
  EXPECT_EQ(engine->counters.liveHandles, live - 1);
  EXPECT_FALSE(engineDescriptor(*engine));
  int32_t foreign = 0;
  // Disposing a handle the engine did not issue must be harmless to the run and be counted in
  // unknownHandleUses.
  engine->record.handleProcs->disposeProc(reinterpret_cast<PiHandle>(&foreign));
  EXPECT_EQ(engine->counters.unknownHandleUses, 1);
}

}  // namespace

}  // namespace corvantix::hosts
