#pragma once
// The helper unit of the module: database lookups, SQL text utilities, control, file and fiscal
// helpers. Split into parts by theme; include this header to reach all of them.

#include "framework/U_XELPA_Arquivos.h"
#include "framework/U_XELPA_Banco.h"
#include "framework/U_XELPA_Controles.h"
#include "framework/U_XELPA_Fiscal.h"
#include "framework/U_XELPA_SQL.h"
