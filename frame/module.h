// Everything a gauge module's declarations use.
#pragma once

#include "declare.h"
#include "element.h"
#include "failure.h"
#include "failure_keys.h"
#include "gauge.h"
#include "geometry.h"
#include "help_ids.h"
#include "key_events.h"
#include "lifecycle.h"
#include "module_var.h"
#include "mouse.h"
#include "selection_ids.h"
#include "services.h"
#include "tokens.h"
#include "truncate.h"
