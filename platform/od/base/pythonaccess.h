#pragma once
// The host's active Python environment, a platform setting. Real runs take
// it from ORV_PYTHON_ENV; tests and the settings dialog set it here.

#include "filepath.h"
#include <mutex>

namespace OD
{

class mExpBasic PythonAccess
{
public:
    // The active environment's folder; false and an empty path without one.
    bool		GetPythonEnvPath(FilePath&) const;
    void		setPythonEnvPath(const char*);	// empty: none
    // The interpreter of an environment: <env>/bin/python3, else
    // <env>/bin/python; the first when neither exists. Empty for no env.
    static FilePath	interpreterOf(const FilePath& env);
    static const char*	sKeyEnvVar()		{ return "ORV_PYTHON_ENV"; }

private:
    mutable std::mutex	lock_;
    mutable bool	init_ = false;
    mutable BufferString envpath_;
};

mGlobal(Basic) PythonAccess& PythA();

}
