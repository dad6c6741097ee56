#pragma once

// The shared library shows a host only what carries this mark (classes and functions a host uses); everything
// else is built hidden.
#define VELK_EXPORT __attribute__((visibility("default")))
