// Everything a gauge module's declarations use.
#pragma once

#include "element.h"
#include "failure.h"
#include "gauge.h"
#include "geometry.h"
#include "lifecycle.h"
#include "module_var.h"
#include "mouse.h"
#include "services.h"
#include "truncate.h"
