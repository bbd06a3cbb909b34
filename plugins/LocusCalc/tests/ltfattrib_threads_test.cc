// The local time-frequency attribute through the engine on several
// threads: provider trees over the positions give exactly the one-thread
// result, and one tree never splits a trace's division.

#include "spectralenginerun.h"
#include "spectraltestutil.h"

#include <gtest/gtest.h>

extern "C" const char* InitLocusCalcPlugin();

using namespace Attrib;
using namespace SpectralTest;

namespace
{
class LTFThreads : public AttribFixture
{
protected:
    static void SetUpTestSuite()
    {
	AttrTest::setTestSurvey();
	ASSERT_EQ( InitLocusCalcPlugin(), nullptr );
    }
};
}


TEST_F( LTFThreads, SameResultOnEveryThreadCount )
{
    const DescID inp = volume( "mem:LTFThr", []( int inl, int crl, int z )
	{ return tone(20.+inl-100,z) + 0.5f*chirp(30.,40.,0.2+0.01*crl,z); } );
    const DescID id = attrib( "LTFAttrib", inp, {} );
    for ( int out : {3, 10} )
    {
	const std::vector<float> one = runEngine( ds_, id, out, 1, 1 );
	ASSERT_EQ( one.size(), size_t(25*251) );
	EXPECT_EQ( runEngine(ds_,id,out,8,8), one );
	EXPECT_EQ( runEngine(ds_,id,out,8,1), one );
	EXPECT_EQ( runEngine(ds_,id,out,3,3), one );
    }
}
