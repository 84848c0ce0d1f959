#pragma once

// Elapsed real time in seconds from a fixed origin; never goes backwards.
double clockSeconds();
