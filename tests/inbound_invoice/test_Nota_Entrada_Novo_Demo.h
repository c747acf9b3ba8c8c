#pragma once
// The register's demo fixture lives in tests/support; this name stays for the item editor's tests
// until they include "support/DemoFixture.h" themselves.
#include "support/DemoFixture.h"
