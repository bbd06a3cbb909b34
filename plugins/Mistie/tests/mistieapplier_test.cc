// The applier's trace operations against scipy's analytic signal and a
// numpy Lagrange fit, and its registration with the attribute factory.

#include "mistieapplier.h"
#include "mistietrace.h"
#include "oraclerun.h"

#include "attribfactory.h"
#include "attribparam.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

TEST( MistieApplierTrace, PhaseRotationAndShiftMatchReferences )
{
    const int n = 300;
    // -180 is included because rotatePhase negates exactly for +180 alone; -180 goes through the
    // filter.
    for ( const float phase : { 30.f, -90.f, 135.f, -180.f } )
    {
	SCOPED_TRACE( phase );
	const auto ref = oracle::run( "mistie_applier_ref.py",
		std::to_string(n) + " " + std::to_string(phase) + " 2.3" );
	ASSERT_FALSE( ref.empty() ) << "the numpy reference did not run";
	std::vector<float> w( ref.at("x").begin(), ref.at("x").end() );
	const std::vector<float> x( w );
	Mistie::rotatePhase( w.data(), n, phase, 30 );
	double maxerr = 0, maxval = 0;
	// With a half length of 30, samples closer than that to an end also use the zeros assumed
	// beyond it.
	for ( int i=40; i<n-40; i++ )	// the FIR's interior
	{
	    maxerr = std::max( maxerr, std::fabs(w[i]-ref.at("rot")[i]) );
	    maxval = std::max( maxval, std::fabs(ref.at("rot")[i]) );
	}
	EXPECT_LT( maxerr, 1e-2*maxval );

	// Rotating back is the identity in the interior
	Mistie::rotatePhase( w.data(), n, -phase, 30 );
	// The second pass carries the end effects another 30 samples inwards, to 60, so the margin
	// grows to 80.
	for ( int i=80; i<n-80; i++ )
	    EXPECT_NEAR( w[i], x[i], 2e-2*maxval );

	for ( int i=0; i<n; i++ )
	{
	    const double exp = ref.at("shifted")[i];
	    // Reading at i-2.3 moves the trace 2.3 samples later. Samples 0 to 2 then fall before the
	    // start and must be undefined, where the reference has NaN; sample 3 reads position 0.7.
	    const float got = Mistie::interpolateCubic( x.data(), n, i-2.3 );
	    if ( std::isnan(exp) )
		EXPECT_TRUE( mIsUdf(got) ) << i;
	    else
		EXPECT_NEAR( got, exp, 1e-5 ) << i;
	}
    }
}


TEST( MistieApplierTrace, ExactNegationAndUndefinedSamples )
{
    std::vector<float> w = { 1.f, -2.f, 1e30f, 3.5f };
    Mistie::rotatePhase( w.data(), 4, 180.f, 30 );
    EXPECT_EQ( w, (std::vector<float>{ -1.f, 2.f, 1e30f, -3.5f }) );

    // An undefined sample stays undefined, the others stay finite
    std::vector<float> u( 100, 0.f );
    for ( int i=0; i<100; i++ ) u[i] = float( std::sin(0.3*i) );
    u[50] = 1e30f;
    // A rotated unit sine stays near 1, so the bound of 2 shows whether the 1e30 leaked through
    // the filter into its neighbours.
    Mistie::rotatePhase( u.data(), 100, 45.f, 30 );
    for ( int i=0; i<100; i++ )
    {
	if ( i == 50 ) EXPECT_TRUE( mIsUdf(u[i]) );
	else EXPECT_LT( std::fabs(u[i]), 2.f ) << i;
    }

    const float arr[4] = { 1.f, 1e30f, 1e30f, 4.f };
    // Both samples around 1.5 are undefined. At position 0 the defined sample itself counts,
    // whatever its neighbour holds, and 3.1 lies past the last index, 3.
    EXPECT_TRUE( mIsUdf(Mistie::interpolateCubic(arr,4,1.5)) );
    EXPECT_FLOAT_EQ( Mistie::interpolateCubic(arr,4,0.), 1.f );
    EXPECT_TRUE( mIsUdf(Mistie::interpolateCubic(arr,4,-0.1)) );
    EXPECT_TRUE( mIsUdf(Mistie::interpolateCubic(arr,4,3.1)) );
}


TEST( MistieApplierDesc, RegisteredWithKeysAndDefaults )
{
    // The factory can hand out the description once the class is registered.
    Attrib::MistieApplier::initClass();
    RefMan<Attrib::Desc> desc = Attrib::PF().createDescCopy(
						"MistieApplier" );
    ASSERT_TRUE( desc );
    EXPECT_TRUE( desc->getValParam("mistie_database") );
    for ( const char* key : { "ApplyShift", "ApplyPhase", "ApplyAmp" } )
    {
	const Attrib::ValParam* par = desc->getValParam( key );
	ASSERT_TRUE( par ) << key;
	EXPECT_TRUE( par->getDefaultBoolValue() ) << key;
    }
    EXPECT_EQ( desc->nrInputs(), 1 );
    EXPECT_EQ( desc->nrOutputs(), 1 );
    EXPECT_EQ( desc->locality(), Attrib::Desc::SingleTrace );
}
