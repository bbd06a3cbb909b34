#pragma once
// Shared by the GIS export tests: running GDAL's tools and the oracles.

#include "gpkgtesttools.h"

#include "bufstring.h"
#include "coord.h"

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace GisTest
{

using GpkgTest::run;
using GpkgTest::shellQuote;

inline std::vector<std::string> splitLines( const std::string& txt )
{
    std::vector<std::string> lines;
    std::istringstream strm( txt );
    std::string line;
    while ( std::getline(strm,line) )
	lines.push_back( line );
    return lines;
}


// Empty fields are kept: "a,,b" gives three parts, a trailing separator adds an empty last part,
// and empty text gives one empty part.
inline std::vector<std::string> split( const std::string& txt, char sep )
{
    std::vector<std::string> parts;
    std::string cur;
    for ( const char c : txt )
    {
	if ( c == sep )
	    { parts.push_back( cur ); cur.clear(); }
	else
	    cur.push_back( c );
    }
    parts.push_back( cur );
    return parts;
}


//! Output lines of an oracle script run with the system Python
inline std::vector<std::string> oracle( const std::string& script,
					const std::string& arg, int& rc )
{
    std::string out;
    rc = run( "PYTHONIOENCODING=utf-8 " + shellQuote(ORV_PYTHON) + " "
	    + shellQuote(std::string(ORV_SOURCE_DIR "/tests/oracles/")+script)
	    + " " + shellQuote(arg), out );
    return splitLines( out );
}


inline std::map<std::string,std::string> keyValues(
				const std::vector<std::string>& lines )
{
    std::map<std::string,std::string> res;
    for ( const auto& line : lines )
    {
	// Only the first '=' splits, so "a=b=c" gives key a with value b=c. Lines without one are
	// skipped, and a repeated key keeps its last value.
	const size_t pos = line.find( '=' );
	if ( pos != std::string::npos )
	    res[line.substr(0,pos)] = line.substr( pos+1 );
    }
    return res;
}


//! What gdallocationinfo reads at the coordinates: per point the bands in
//! order, NaN where a value is not a number. Empty when it fails or gives
//! another number of values.
inline std::vector<std::vector<double>> gdalValuesAt( const std::string& tif,
				const std::vector<Coord>& pts, int nrbands )
{
    std::string coords;
    for ( const Coord& c : pts )
	coords += OD::numText(c.x) + " " + OD::numText(c.y) + "\n";
    std::string out;
    std::vector<std::vector<double>> res;
    if ( run("printf '%s' " + shellQuote(coords)
	    + " | gdallocationinfo -valonly -geoloc " + shellQuote(tif),out) )
	return res;
    const auto lines = splitLines( out );
    if ( lines.size() != pts.size()*size_t(nrbands) )
	return res;
    for ( size_t idx=0; idx<lines.size(); idx++ )
    {
	if ( idx % nrbands == 0 )
	    res.push_back( {} );
	double v = 0;
	res.back().push_back( OD::parseNum(lines[idx].c_str(),v)
			      ? v : std::nan("") );
    }
    return res;
}

} // namespace GisTest
