#pragma once
// Runs a Python reference script on an input file and reads its output.

#include <string>
#include <vector>

namespace orvmbatest {

//! Shortest round-trip text of a double
std::string numText(double v);

//! A fresh path under the build tree for this process
std::string tmpPath(const std::string& stem);

//! Runs ORV_PYTHON tests/oracles/<script> <in> <out>; false with err set when
//! the script fails
bool runOracle(const std::string& script, const std::string& input,
               std::string& output, std::string& err);

//! Whitespace-separated tokens of a text
std::vector<std::string> tokens(const std::string& text);

double toNum(const std::string& tok);

} // namespace orvmbatest
