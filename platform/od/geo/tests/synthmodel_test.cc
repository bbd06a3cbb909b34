#include "synthmodel.h"
#include "filepath.h"
#include "file.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <fstream>

TEST( SynthModel, RickerClosedForm )
{
    EXPECT_DOUBLE_EQ( Synth::ricker(0,25), 1. );
    // Zero crossings at t = +-1/(sqrt(2) pi f).
    const double t0 = 1. / (std::sqrt(2.)*M_PI*25.);
    EXPECT_NEAR( Synth::ricker(t0,25), 0., 1e-12 );
    EXPECT_NEAR( Synth::ricker(-t0,25), 0., 1e-12 );
}

TEST( SynthModel, TracePeaksAtLayerTimes )
{
    const Synth::LayerModel mdl( Coord(0,0), 3000. );
    const Coord c( 500, 700 );
    const StepInterval<float> zs( 0.f, 2.f, 0.001f );
    std::vector<float> trc( zs.nrSteps()+1 );
    mdl.makeTrace( c, zs, trc.data() );
    for ( int li=0; li<mdl.nrLayers(); li++ )
    {
	const double z = mdl.horizonZ( li, c );
	const int idx = int( std::lround(z/0.001) );
	// The wavelet's centre carries the layer's coefficient.
	EXPECT_NEAR( trc[idx], mdl.layer(li).refl_, 0.01 ) << "layer " << li;
    }
}

TEST( SynthModel, FaultThrowsLayersOnTheHangingWall )
{
    const Synth::LayerModel mdl( Coord(0,0), 3000. );
    // Two points close together across the fault plane at layer 2's Z.
    const double z = mdl.horizonZ( 2, mdl.faultTracePoint(0,1.0) );
    const Coord onplane = mdl.faultTracePoint( 0., z );
    const Coord n( onplane.x - mdl.faultTracePoint(0.,z-0.01).x,
		   onplane.y - mdl.faultTracePoint(0.,z-0.01).y );
    const double len = std::sqrt( n.x*n.x + n.y*n.y );
    const Coord hw( onplane.x + 5*n.x/len, onplane.y + 5*n.y/len );
    const Coord fw( onplane.x - 5*n.x/len, onplane.y - 5*n.y/len );
    const double jump = mdl.horizonZ(2,hw) - mdl.horizonZ(2,fw);
    EXPECT_NEAR( jump, mdl.faultThrow(), 0.002 );
}

TEST( SynthModel, RotateAndShiftMatchesScipy )
{
    const int n = 128;
    std::vector<float> trc( n );
    for ( int i=0; i<n; i++ )
	trc[i] = float( Synth::ricker( (i-60)*0.004, 25. ) );
    std::vector<float> out( trc );
    Synth::rotateAndShift( out, 40., 2.5 );

    // Reference: scipy's analytic signal of the zero-padded trace, rotated,
    // then shifted by a phase ramp.
    const BufferString dir = File::makeTempDir( "synth" );
    const BufferString in = FilePath( dir.buf(), "in.txt" ).fullPath();
    const BufferString res = FilePath( dir.buf(), "out.txt" ).fullPath();
    {
	std::ofstream os( in.buf() );
	os.precision( 9 );
	for ( float v : trc ) os << v << "\n";
    }
    const BufferString script( ORV_SOURCE_DIR, "/tests/oracles/synth_rotate.py" );
    const BufferString cmd( ORV_PYTHON, " ", script.buf() );
    const BufferString full = BufferString( cmd.buf(), " ", in.buf() )
				.add(" ").add(res.buf()).add(" 40 2.5");
    ASSERT_EQ( std::system(full.buf()), 0 );
    std::ifstream is( res.buf() );
    std::vector<double> ref;
    double v;
    while ( is >> v ) ref.push_back( v );
    ASSERT_EQ( int(ref.size()), n );
    for ( int i=0; i<n; i++ )
	EXPECT_NEAR( out[i], ref[i], 2e-5 ) << "sample " << i;
}

TEST( SynthModel, RotatedTraceEqualsAnalyticRotation )
{
    // A rotated, shifted trace from the closed form against the DFT rotation
    // of the plain trace (itself checked against scipy above).
    const Synth::LayerModel mdl( Coord(0,0), 3000. );
    const Coord c( 800, 1200 );
    const StepInterval<float> zs( 0.f, 2.044f, 0.004f );
    const int n = zs.nrSteps() + 1;
    std::vector<float> plain( n ), rot( n );
    mdl.makeTrace( c, zs, plain.data() );
    mdl.makeTrace( c, zs, rot.data(), false, 0.010, 35., 1.3 );
    std::vector<float> ref( plain );
    Synth::rotateAndShift( ref, 35., 0.010/0.004 );
    float maxabs = 0;
    for ( float v : plain ) maxabs = std::max( maxabs, std::abs(v) );
    for ( int i=20; i<n-20; i++ )	// away from the DFT's wrap-around
	EXPECT_NEAR( rot[i], 1.3f*ref[i], 2e-3f*maxabs ) << "sample " << i;
}

TEST( SynthModel, DawsonKnownValues )
{
    // Values from the series D(x) = sum (-1)^k 2^k x^(2k+1) / (2k+1)!!.
    auto series = []( double x )
    {
	double term = x, sum = x;
	for ( int k=1; k<80; k++ )
	{ term *= -2.*x*x / (2*k+1); sum += term; }
	return sum;
    };
    for ( double x : { 0.1, 0.5, 0.9241388730, 1.5, 2.5, 3.5 } )
	EXPECT_NEAR( Synth::dawson(x), series(x), 2e-9 ) << x;
    EXPECT_NEAR( Synth::dawson(0.9241388730), 0.5410442246, 2e-9 );  // maximum
    EXPECT_NEAR( Synth::dawson(10.), 0.0502538471, 1e-8 );
    EXPECT_NEAR( Synth::dawson(-1.5), -Synth::dawson(1.5), 1e-15 );
}
