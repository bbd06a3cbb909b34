#pragma once

#include "bufstring.h"
#include "errmsg.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/types.h>

namespace scriptfx
{

BufferString	fixture(const char* name);	//!< a test script
BufferString	example(const char* name);	//!< a collection script
const char*	python();			//!< the interpreter to use

std::set<pid_t>	children();		//!< live processes we started
bool		isGone(pid_t);		//!< ended and reaped
int		nrOpenFds();

// Runs a Python reference with the given bytes on stdin, reads its stdout
bool		runOracle(const char* script,const std::vector<std::string>& args,
			  const std::string& input,std::string& output);

class ScriptTest : public ::testing::Test
{
protected:
    void		SetUp() override;
    void		TearDown() override;
    OD::LogRecorder	log_;
};

}
