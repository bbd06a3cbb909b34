/*
 * Caches the environment path behind a mutex and derives the interpreter path from it. The
 * variable is read at the first query only, and not at all when a path was set before that,
 * because both routes raise the same init flag.
 */
#include "pythonaccess.h"

#include "envvars.h"
#include "file.h"

namespace OD
{

bool PythonAccess::GetPythonEnvPath( FilePath& fp ) const
{
    std::lock_guard<std::mutex> guard( lock_ );
    if ( !init_ )
    {
	envpath_ = GetEnvVar( sKeyEnvVar() );
	envpath_.trimBlanks();
	init_ = true;
    }
    // Blanks were trimmed on storing, so a blank-only setting also counts as no environment.
    if ( envpath_.isEmpty() )
    {
	fp = FilePath();
	return false;
    }
    fp = FilePath( envpath_.buf() );
    return true;
}


void PythonAccess::setPythonEnvPath( const char* path )
{
    std::lock_guard<std::mutex> guard( lock_ );
    envpath_ = path;
    envpath_.trimBlanks();
    init_ = true;
}


FilePath PythonAccess::interpreterOf( const FilePath& env )
{
    if ( env.isEmpty() )
	return FilePath();
    const FilePath py3( env, "bin", "python3" );
    if ( File::exists(py3.fullPath().buf()) )
	return py3;
    const FilePath py( env, "bin", "python" );
    if ( File::exists(py.fullPath().buf()) )
	return py;
    return py3;
}


PythonAccess& PythA()
{
    static PythonAccess pa;
    return pa;
}

}
