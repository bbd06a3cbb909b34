#pragma once
#include <atomic>
#include <unistd.h>
// Volumes for the multi-trace attribute tests: a survey, in-memory inputs
// with undefined samples and missing traces, runs of the engine on a chosen
// number of threads, and the numpy references in tests/oracles, which read
// and write raw little-endian float32 (undefined as NaN) and uint8 files.

#include "attribengine.h"
#include "attribfactory.h"
#include "attribstorage.h"
#include "survinfo.h"
#include "threadlock.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace MTTest
{

const float cZStep = 0.004f;

// Samples (inline, crossline, Z) in C order; NaN is undefined.
struct Volume
{
    int				ni_, nc_, nz_;
    std::vector<float>		v_;
    std::vector<unsigned char>	present_;

		Volume( int ni, int nc, int nz, float fill=0.f )
		    : ni_(ni), nc_(nc), nz_(nz)
		    , v_(size_t(ni)*nc*nz,fill), present_(size_t(ni)*nc,1) {}
    float&	at( int i, int c, int z )
		{ return v_[(size_t(i)*nc_+c)*nz_+z]; }
    float	at( int i, int c, int z ) const
		{ return v_[(size_t(i)*nc_+c)*nz_+z]; }
    bool	present( int i, int c ) const
		{ return present_[size_t(i)*nc_+c]; }

    void	fillRandom( unsigned seed, float lo=-1.f, float hi=1.f )
		{
		    std::mt19937 gen( seed );
		    std::uniform_real_distribution<float> uni( lo, hi );
		    for ( float& x : v_ ) x = uni( gen );
		}
};

// Inlines 1..ni and crosslines 1..nc, Z from 0 at 4 ms.
inline void setSurvey( int ni, int nc, int nz )
{
    SurveyInfo si;
    si.setName( "Multi-trace test" );
    si.setRanges( StepInterval<int>(1,ni,1), StepInterval<int>(1,nc,1),
		  StepInterval<float>(0,(nz-1)*cZStep,cZStep) );
    si.setWorkRanges( si.inlRange(), si.crlRange(), si.zRange() );
    si.setSurvDataType( SurveyInfo::Both2DAnd3D );
    Survey::setCurrentInfo( si );
}

inline StepInterval<float> zSampling( int nz )
{ return StepInterval<float>( 0, (nz-1)*cZStep, cZStep ); }

inline const Pos::GeomID& lineID()
{ static const Pos::GeomID id( 7 ); return id; }

inline TrcKey trcKey( bool is2d, int i, int c )
{ return is2d ? TrcKey( lineID(), c+1 ) : TrcKey( BinID(i+1,c+1) ); }

// Registered under id; 2D: one line of nc traces (inline 0 only).
inline void addVolume( const char* id, const Volume& vol, bool is2d=false )
{
    Attrib::MemSeisData* md = nullptr;
    if ( is2d )
    {
	md = new Attrib::MemSeisData( zSampling(vol.nz_) );
	md->addLine( lineID(), StepInterval<int>(1,vol.nc_,1) );
    }
    else
	md = new Attrib::MemSeisData( TrcKeySampling(BinID(1,1),
		BinID(vol.ni_,vol.nc_),BinID(1,1)), zSampling(vol.nz_) );
    for ( int i=0; i<(is2d ? 1 : vol.ni_); i++ )
	for ( int c=0; c<vol.nc_; c++ )
	{
	    const TrcKey tk = trcKey( is2d, i, c );
	    float* trc = md->trace( tk );
	    for ( int z=0; z<vol.nz_; z++ )
	    {
		const float x = vol.at( i, c, z );
		trc[z] = std::isnan(x) ? mUdf(float) : x;
	    }
	    md->setPresent( tk, vol.present(i,c) );
	}
    Attrib::MemSeisData::add( id, md );
}

// The result as a volume; absent traces and undefined samples as NaN.
inline Volume toVolume( const Attrib::MemSeisData& md, int ni, int nc,
			int nz, bool is2d=false )
{
    Volume res( ni, nc, nz, NAN );
    for ( int i=0; i<ni; i++ )
	for ( int c=0; c<nc; c++ )
	{
	    const TrcKey tk = trcKey( is2d, i, c );
	    const float* trc = md.isPresent(tk) ? md.trace( tk ) : nullptr;
	    res.present_[size_t(i)*nc+c] = trc ? 1 : 0;
	    if ( !trc ) continue;
	    for ( int z=0; z<nz && z<md.nrZ(); z++ )
		res.at(i,c,z) = mIsUdf(trc[z]) ? NAN : trc[z];
	}
    return res;
}

// nrthreads 1: one call per position; nrtrees 1 with more threads: chunked
// computeData; nrtrees 0: several provider trees.
inline RefMan<Attrib::MemSeisData> run( const Attrib::DescSet& ds,
		const Attrib::DescID& id, int nrthreads=1, int nrtrees=1 )
{
    Threads::setNrThreads( nrthreads );
    Attrib::MemSeisData::remove( "mem:MTOut" );
    Attrib::Engine eng( ds, id );
    eng.setNrThreads( nrthreads );
    eng.setNrProviderTrees( nrtrees );
    eng.setOutput( new Attrib::MemOutputSink("mem:MTOut") );
    const bool ok = eng.execute();
    EXPECT_TRUE( ok ) << eng.errMsg().getFullString();
    RefMan<Attrib::MemSeisData> res = Attrib::MemSeisData::find("mem:MTOut");
    Attrib::MemSeisData::remove( "mem:MTOut" );
    Threads::setNrThreads( 0 );
    return ok ? res : RefMan<Attrib::MemSeisData>();
}

// Unique per process and call: ctest runs many of these programs at once.
inline std::string tmpPath( const std::string& nm )
{
    static std::atomic<int> counter( 0 );
    return std::string(ORV_BINARY_DIR) + "/tests/" + nm + "-"
	 + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

inline bool writeVolume( const std::string& base, const Volume& vol )
{
    std::ofstream d( base+".f32", std::ios::binary );
    d.write( (const char*)vol.v_.data(), vol.v_.size()*sizeof(float) );
    std::ofstream p( base+".u8", std::ios::binary );
    p.write( (const char*)vol.present_.data(), vol.present_.size() );
    return d.good() && p.good();
}

inline bool readFloats( const std::string& fnm, size_t nr,
			std::vector<float>& vals )
{
    vals.assign( nr, 0.f );
    std::ifstream strm( fnm, std::ios::binary );
    strm.read( (char*)vals.data(), nr*sizeof(float) );
    return strm.good() && size_t(strm.gcount()) == nr*sizeof(float);
}

// Runs a script of tests/oracles with the project's Python; true on exit 0.
inline bool runOracle( const std::string& script, const std::string& args )
{
    const std::string cmd = std::string(ORV_PYTHON) + " " + ORV_SOURCE_DIR
			  + "/tests/oracles/" + script + " " + args;
    return std::system( cmd.c_str() ) == 0;
}

// Bit-for-bit equality of two results (NaN patterns included).
inline bool sameBits( const Volume& a, const Volume& b )
{
    return a.v_.size() == b.v_.size() && a.present_ == b.present_
	&& std::memcmp( a.v_.data(), b.v_.data(),
			a.v_.size()*sizeof(float) ) == 0;
}

} // namespace MTTest
