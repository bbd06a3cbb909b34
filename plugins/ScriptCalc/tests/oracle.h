#pragma once

#include "json.h"

#include <string>
#include <vector>

namespace oracle
{

//! Runs the Python reference script with the given arguments and input
bool		run(const std::vector<std::string>& args,const std::string& input,
		    std::string& output,std::string& err);
std::vector<std::string> lines(const std::string&);

std::string	toHex(const std::string&);
std::string	fromHex(const std::string&);

//! The reference script's canonical form of a value
std::string	canon(const json::Element&);

} // namespace oracle
