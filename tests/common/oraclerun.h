/*
 * Hands float samples to a Python script and turns its printed output into named lists of doubles.
 * The path returned by writeSamples can go into the argument string for run, which collects all
 * output and waits for the script to end before parsing. An empty map can mean failure or simply
 * no output.
 */
#pragma once
// Runs a numpy reference script and reads its "<key> v0 v1 ..." result lines.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace oracle
{

using Results = std::map<std::string,std::vector<double>>;

inline std::string scriptPath( const char* name )
{
    return std::string(ORV_SOURCE_DIR) + "/tests/oracles/" + name;
}


// Numbers are written and read in the C locale whatever the environment.
inline std::string writeSamples( const std::vector<float>& vals,
				 const std::string& tag )
{
    const std::filesystem::path path = std::filesystem::temp_directory_path()
	/ ( "oracle-" + tag + "-" + std::to_string(getpid()) + ".txt" );
    std::ofstream strm( path );
    strm.imbue( std::locale::classic() );
    // Nine significant digits are enough for a float to survive the trip through text unchanged.
    strm.precision( 9 );
    for ( float v : vals )
	strm << v << '\n';
    return path.string();
}


inline double parseNumber( const std::string& word )
{
    // Stream extraction does not portably accept these words, so they are matched first.
    if ( word == "nan" ) return std::numeric_limits<double>::quiet_NaN();
    if ( word == "inf" ) return std::numeric_limits<double>::infinity();
    if ( word == "-inf" ) return -std::numeric_limits<double>::infinity();
    std::istringstream istrm( word );
    istrm.imbue( std::locale::classic() );
    double val = 0;
    istrm >> val;
    return val;
}


// Empty result when the script cannot be run or fails.
inline Results run( const std::string& script, const std::string& args )
{
    Results res;
    const std::string cmd = std::string(ORV_PYTHON) + " " + scriptPath(
	    script.c_str() ) + " " + args;
    FILE* pipe = popen( cmd.c_str(), "r" );
    if ( !pipe )
	return res;

    std::string all;
    char buf[65536];
    size_t nread;
    while ( (nread = fread(buf,1,sizeof(buf),pipe)) > 0 )
	all.append( buf, nread );
    // Output gathered before a nonzero exit is dropped, so callers never see partial results.
    if ( pclose(pipe) != 0 )
	return Results();

    std::istringstream lines( all );
    std::string line;
    while ( std::getline(lines,line) )
    {
	std::istringstream words( line );
	std::string key, word;
	words >> key;
	// Indexing creates the entry even when no values follow, and a repeated key appends to it. The
	// line "rms 1.5 nan" stores 1.5 and a NaN under rms.
	std::vector<double>& vals = res[key];
	while ( words >> word )
	    vals.push_back( parseNumber(word) );
    }
    return res;
}

} // namespace oracle
