// The sub-commands of the orvcali tool. Each returns the process exit status: 0 success, 1 the
// work failed, 2 bad usage or bad input; errors go to standard error naming the file and line.
#pragma once

namespace orvcali {

int CmdInfo(int argc, char** argv);
int CmdFit(int argc, char** argv);
int CmdMap(int argc, char** argv);
int CmdSim(int argc, char** argv);  // "sim measure" and "sim verify"
int CmdDemo(int argc, char** argv);

}  // namespace orvcali
