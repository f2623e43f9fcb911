#include "app/masterdata/providers/tests/ProvidersFixture.h"
