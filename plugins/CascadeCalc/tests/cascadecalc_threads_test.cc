// The recursive spectral decomposition through the engine on several
// threads: provider trees give exactly the one-thread result; chunks of one
// trace computed at once agree with the whole trace computed in one call
// (the window's tail beyond the margin is all that differs).

#include "spectralenginerun.h"
#include "spectraltestutil.h"

#include <gtest/gtest.h>
#include <cmath>

extern "C" const char* InitCascadeCalcPlugin();

using namespace Attrib;
using namespace SpectralTest;

namespace
{
class CascadeThreads : public AttribFixture
{
protected:
    static void SetUpTestSuite()
    {
	AttrTest::setTestSurvey();
	ASSERT_EQ( InitCascadeCalcPlugin(), nullptr );
    }
};
}


TEST_F( CascadeThreads, TreesAndChunksAgree )
{
    const DescID inp = volume( "mem:CCThr", []( int inl, int crl, int z )
	{ return tone(20.+inl-100,z) + 0.5f*chirp(30.,40.,0.2+0.01*crl,z); } );
    for ( const char* re : {"false", "true"} )
    {
	SCOPED_TRACE( re );
	const DescID id = attrib( "CascadeCalc", inp, {{"reassign",re}} );
	for ( int out : {3, 10} )
	{
	    const std::vector<float> one = runEngine( ds_, id, out, 1, 1 );
	    ASSERT_EQ( one.size(), size_t(25*251) );
	    EXPECT_EQ( runEngine(ds_,id,out,8,8), one );

	    const std::vector<float> chunked = runEngine( ds_, id, out, 8, 1 );
	    ASSERT_EQ( chunked.size(), one.size() );
	    float maxval = 0.f;
	    for ( float v : one ) maxval = std::max( maxval, std::fabs(v) );
	    ASSERT_GT( maxval, 0.f );
	    for ( size_t i=0; i<one.size(); i++ )
		ASSERT_NEAR( chunked[i], one[i], 1e-5f*maxval ) << i;
	}
    }
}
