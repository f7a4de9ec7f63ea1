// The pieces every command of the tool shares on top of CLI11: the work a command runs once its
// command line is parsed, the option names that mean the same in every command (so that one idea
// has one name), the checks of their values, and the one error form "orvcali: <command>: ...".
// Used from the main thread only.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/fault.h"

namespace orvcali {

// The work of a command: its result is the exit status (0 ok, 1 the work failed, 2 bad usage or
// bad input).
using CommandRun = std::function<int()>;

// Makes run the work of the command sub; main runs it after the whole command line is parsed.
void SetRun(CLI::App* sub, CommandRun run);
// The work set for app, or nullptr.
const CommandRun* RunOf(const CLI::App* app);

// The command being run, as typed ("fit", "sim verify"); empty before one is known.
void SetCommandName(const std::string& name);
const std::string& CommandName();

// Prints "orvcali: <command>: message" to standard error and returns status. Control characters
// (a NUL read from a file, say) are shown as \xHH, so nothing cuts the message short.
int Fail(int status, const std::string& message);
// "orvcali: <command>: warning: message".
void Warn(const std::string& message);

// -q/--quiet on a command that writes files: it no longer says what it wrote.
CLI::Option* AddQuietOption(CLI::App* sub);
void SetQuiet(bool quiet);
bool Quiet();
// "orvcali: <command>: wrote <what>" on standard error, unless --quiet was given: every file a
// command writes is named once it is whole.
void Wrote(const std::string& what);

// The options with one name and one meaning across the commands.
CLI::Option* AddFieldOption(CLI::App* sub, double* field);  // --field W (mm)
CLI::Option* AddAreaOption(CLI::App* sub, double* area);    // --area V (mm)
CLI::Option* AddPointsOption(CLI::App* sub, int* points);   // --points N
CLI::Option* AddSeedOption(CLI::App* sub, uint64_t* seed);  // --seed S
// -o FILE: what is written ("the correction file to write (.cor)"), '-' for standard output.
CLI::Option* AddOutputOption(CLI::App* sub, std::string* out, orv::Fault what);

// Checks what CLI11 cannot: a size within [min, max] (finite), and a points-per-side count of
// one of the stacks. False with *error naming the option.
bool CheckSize(const char* option, double value, double min, double max, std::string* error);
bool CheckPoints(int points, std::string* error);
// --scale-um: a finite value from 0.001 to 1e6 um; false with *error naming the option.
bool CheckScale(double scale_um, std::string* error);

// The whole text is a finite decimal number.
std::optional<double> ParseNumber(const std::string& text);
// An option check that takes decimal numbers only (CLI11 alone takes "0x50" and says "Could not
// convert" of "80mm"); what is the language table's key of the value expected ("a size in mm"),
// with arg for its "%1", looked up only when a value is refused (start-up reads no table).
CLI::Validator DecimalNumber(const char* what, const std::string& arg = "");
// An option check that takes whole decimal numbers only ("9", not "0x9" or "9.0").
CLI::Validator WholeNumber(const char* what, const std::string& arg = "");
// A seed: a whole number of 1 to 19 digits (what --seed takes).
CLI::Validator SeedNumber();

// The path made absolute against the working directory, as the module's stores expect.
std::wstring AbsolutePath(const std::string& path);

}  // namespace orvcali
