#pragma once

// Points the job dispatcher's host services at the current call's host.
void bindJobServices();
