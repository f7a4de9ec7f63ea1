// Export macro of the host's parameter-dialog library (libOptPanel.so).
#pragma once

#define OPTPANEL_API __attribute__((visibility("default")))
