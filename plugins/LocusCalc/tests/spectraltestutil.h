#pragma once
// Shared by the tests of the two spectral plug-ins: the numpy references
// (a script of tests/oracles run with the system Python, its "name v0 v1
// ..." lines read back), synthetic traces, and an attribute fixture over
// in-memory volumes of the attribute test survey.

#include "attribtestutil.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace SpectralTest
{

typedef std::map<std::string,std::vector<double>> OracleResult;

// Empty when the script did not run.
inline OracleResult runOracle( const char* script, const std::string& args )
{
    OracleResult res;
    const std::string cmd = std::string(ORV_PYTHON) + " " + ORV_SOURCE_DIR
			  + "/tests/oracles/" + script + " " + args;
    FILE* fp = popen( cmd.c_str(), "r" );
    if ( !fp )
	return res;
    std::string text;
    char buf[65536];
    size_t nr;
    while ( (nr = fread(buf,1,sizeof(buf),fp)) > 0 )
	text.append( buf, nr );
    if ( pclose(fp) != 0 )
	return OracleResult();
    std::istringstream lines( text );
    std::string line;
    while ( std::getline(lines,line) )
    {
	std::istringstream strm( line );
	std::string key;
	strm >> key;
	std::vector<double>& vals = res[key];
	double v;
	while ( strm >> v )
	    vals.push_back( v );
    }
    return res;
}


const double cTwoPi = 6.283185307179586;

// Traces as functions of the absolute sample index on a 4 ms grid.
inline float tone( double hz, int absidx, double amp=1., double ph=0. )
{ return float( amp * std::cos(cTwoPi*hz*0.004*absidx + ph) ); }

// Instantaneous frequency f0 + rate x (t - t0).
inline float chirp( double f0, double rate, double t0, int absidx )
{
    const double t = 0.004*absidx - t0;
    return float( std::cos(cTwoPi*(f0*t + 0.5*rate*t*t)) );
}

inline float ricker( double fp, double tc, int absidx )
{
    const double a = std::pow( M_PI*fp*(0.004*absidx - tc), 2 );
    return float( (1. - 2.*a) * std::exp(-a) );
}


// Z 0.1 - 1.1 s at 4 ms (251 samples, absolute indices 25 .. 275).
const StepInterval<float> cZ( 0.1f, 1.1f, 0.004f );
const int cFirstIdx = 25;
const BinID cPos( 104, 24 );

typedef std::vector<std::vector<float>> Outputs;	// [output][sample]

class AttribFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
	for ( const std::string& id : made_ )
	    Attrib::MemSeisData::remove( id.c_str() );
	AttrTest::setTestSurvey();
    }

    template <class Fn>
    Attrib::DescID volume( const std::string& id, Fn f,
			   const StepInterval<float>& zs=cZ )
    {
	AttrTest::makeVolume( id.c_str(), AttrTest::testArea(), zs, f );
	made_.push_back( id );
	return ds_.getStoredID( id.c_str(), 0, id.c_str() );
    }

    // An attribute on the input, parameters as "key=value" texts ("udf":
    // the undefined value).
    Attrib::DescID attrib( const char* attrnm, const Attrib::DescID& inp,
	    const std::vector<std::pair<const char*,std::string>>& pars )
    {
	using namespace Attrib;
	const DescID id = AttrTest::addAttrib( ds_, attrnm, inp, attrnm );
	Desc* desc = ds_.getDesc( id );
	EXPECT_TRUE( desc );
	if ( !desc )
	    return id;
	for ( const auto& kv : pars )
	{
	    ValParam* par = desc->getValParam( kv.first );
	    EXPECT_TRUE( par ) << kv.first;
	    if ( !par ) continue;
	    if ( kv.second == "udf" )
		for ( int idx=0; idx<par->nrValues(); idx++ )
		    par->setValue( mUdf(double), idx );
	    else
		EXPECT_TRUE( par->setCompositeValue(kv.second.c_str()) )
		    << kv.first;
	}
	desc->updateParams();
	return id;
    }

    // Every output at one position: [output][sample] over zrg.
    Outputs compute( const Attrib::DescID& id,
		     const StepInterval<float>& zrg=cZ,
		     uiString* errmsg=nullptr )
    {
	Array2DImpl<float>* res = nullptr;
	StepInterval<float> zout;
	uiString err;
	const bool ok = Attrib::Engine::computeTrace( ds_, id, TrcKey(cPos),
						      zrg, res, zout, err );
	if ( errmsg )
	    *errmsg = err;
	else
	    EXPECT_TRUE( ok ) << err.getFullString();
	Outputs out;
	if ( !ok || !res )
	    { delete res; return out; }
	for ( int o=0; o<res->info().getSize(0); o++ )
	{
	    out.emplace_back();
	    for ( int s=0; s<res->info().getSize(1); s++ )
		out.back().push_back( res->get(o,s) );
	}
	delete res;
	return out;
    }

    // A provider on the description (reference held by the caller).
    Attrib::Provider* provider( const Attrib::DescID& id )
    {
	Attrib::Desc* desc = ds_.getDesc( id );
	Attrib::Provider* prov = desc ? Attrib::PF().create( *desc ) : nullptr;
	EXPECT_TRUE( prov );
	if ( prov ) prov->ref();
	return prov;
    }

    BufferStringSet compNames( const Attrib::DescID& id )
    {
	BufferStringSet nms;
	if ( Attrib::Provider* prov = provider(id) )
	    { prov->getCompNames( nms ); prov->unRef(); }
	return nms;
    }

    Attrib::DescSet		ds_;
    std::vector<std::string>	made_;
};


// Index of the largest value of every output at one sample.
inline int strongestOutput( const Outputs& outs, int sample )
{
    int best = -1;
    float bestval = -1.f;
    for ( int o=0; o<int(outs.size()); o++ )
	if ( outs[o][sample] > bestval )
	    { bestval = outs[o][sample]; best = o; }
    return best;
}

inline bool allFinite( const Outputs& outs )
{
    for ( const auto& o : outs )
	for ( float v : o )
	    if ( !std::isfinite(v) || mIsUdf(v) )
		return false;
    return true;
}

// A survey like the attribute test survey, with another Z domain or step.
inline void setSurvey( ZDomain::Def::Kind kind, float zstep )
{
    SurveyInfo si;
    si.setName( "Spectral test" );
    const StepInterval<float> zrg( 0.f, 250*zstep, zstep );
    si.setRanges( StepInterval<int>(100,108,2), StepInterval<int>(20,28,2),
		  zrg );
    si.setWorkRanges( StepInterval<int>(100,108,2),
		      StepInterval<int>(20,28,2), zrg );
    si.setZDomain( kind );
    Survey::setCurrentInfo( si );
}

} // namespace SpectralTest
