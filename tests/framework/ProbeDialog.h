#pragma once
// Shared by the probe dialog's template and its test.
#define IDD_PROBE 101
#define IDC_PROBE_NAME 1001
#define IDC_PROBE_GO 1002
