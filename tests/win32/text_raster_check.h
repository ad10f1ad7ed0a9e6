// The GDI text rasteriser on the real Windows services.
#pragma once

// Runs the checks, printing each failure; returns how many failed.
int RunTextRasterChecks();
