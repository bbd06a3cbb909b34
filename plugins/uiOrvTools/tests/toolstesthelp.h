#pragma once
// Surveys, grids and reference programs for the tools' tests.

#include "arraynd.h"
#include "emhorizon3d.h"
#include "envvars.h"
#include "file.h"
#include "filepath.h"
#include "numtext.h"
#include "surveyfixture.h"
#include "survinfo.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <string>

namespace ToolsTest
{

// A new temporary data root, removed when the test program ends (kept with
// ORV_KEEP_TEST_DATA set).
inline BufferString newDataRoot()
{
    struct Roots
    {
	~Roots()
	{
	    if ( GetEnvVarYN("ORV_KEEP_TEST_DATA") ) return;
	    for ( const auto& r : dirs_ ) File::removeDir( r.buf() );
	}
	BufferStringSet dirs_;
    };
    static Roots roots;
    const BufferString root = File::makeTempDir( "orvtools" );
    roots.dirs_.add( root );
    return root;
}

// A rotated survey (30 degrees, 25 x 25 m bins from (612000, 6723000) at the
// first bin), made current in a new temporary data root.
inline bool makeSurvey( const StepInterval<int>& inl,
			const StepInterval<int>& crl, bool time,
			SurveyInfo::SurvType typ, BufferString& err )
{
    SurveyInfo si;
    si.setName( "Tools test" );
    si.setRanges( inl, crl, time ? StepInterval<float>(0.f,2.f,0.004f)
				 : StepInterval<float>(0.f,3000.f,5.f) );
    si.setZDomain( time ? ZDomain::Def::Time : ZDomain::Def::DepthMeter );
    si.setTransform( Survey::makeTransform(Coord(612000.,6723000.),
		     BinID(inl.start,crl.start),30.,25.,25.) );
    si.setSurvDataType( typ );
    const BufferString root = newDataRoot();
    return Survey::createAndSetSurvey( root, "Tools", si, err );
}

// XY of a fractional (inline, crossline).
inline Coord xyAt( double inl, double crl )
{ return SI().binID2Coord().transform( inl, crl ); }

// A grid of nrows x ncols nodes from start by step (steps may be negative)
// with Z = zof(XY of the node); a node where hole() holds stays undefined.
inline void fillSurface( Geometry::BinIDSurface& surf, const BinID& start,
			 const BinID& step, int nrows, int ncols,
			 const std::function<double(const Coord&)>& zof,
			 const std::function<bool(int,int)>& hole = {} )
{
    auto* arr = new Array2DImpl<float>( nrows, ncols );
    for ( int i=0; i<nrows; i++ )
	for ( int j=0; j<ncols; j++ )
	{
	    const BinID bid( start.inl()+i*step.inl(), start.crl()+j*step.crl() );
	    const bool udf = hole && hole( bid.inl(), bid.crl() );
	    arr->set( i, j, udf ? mUdf(float)
				: float( zof(SI().transform(bid)) ) );
	}
    surf.setArray( start, step, arr, true );
}

inline BufferString oracleScript( const char* nm )
{
    return FilePath( ORV_SOURCE_DIR, "tests", "oracles", nm ).fullPath();
}

// Runs the Python reference on a file of the given text; its output, or
// empty when it could not run (rc is then non-zero).
inline std::string runOracle( const char* script, const std::string& input,
			      int& rc, const char* mode=nullptr )
{
    const BufferString dir = File::makeTempDir( "orvtoolsoracle" );
    const BufferString in = FilePath( dir.buf(), "in.txt" ).fullPath();
    if ( FILE* fp = std::fopen(in.buf(),"w") )
    {
	std::fputs( input.c_str(), fp );
	std::fclose( fp );
    }
    std::string cmd = std::string(ORV_PYTHON) + " '"
		    + oracleScript(script).buf() + "' ";
    if ( mode ) cmd += std::string(mode) + " ";
    cmd += std::string("'") + in.buf() + "' 2>&1";
    std::string out;
    rc = -1;
    if ( FILE* fp = popen(cmd.c_str(),"r") )
    {
	char buf[1<<14];
	size_t n;
	while ( (n = std::fread(buf,1,sizeof(buf),fp)) > 0 ) out.append( buf, n );
	rc = pclose( fp );
    }
    File::removeDir( dir.buf() );
    return out;
}

inline std::string num( double v )	{ return OD::numText( v ); }

} // namespace ToolsTest
