// The hardening tests' helpers: the shared test support, under the name these tests use.
#pragma once

#include "tests/support/files.h"
#include "tests/support/process.h"

namespace hardening = test_support;
