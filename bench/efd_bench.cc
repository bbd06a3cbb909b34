// Empirical Fourier decomposition throughput on one core, side by side with
// the numpy reference on the same traces.
//   efd_bench [seconds-per-case]
// Per trace length: traces per second for the modes workload (setInput, then
// every mode's signal) and the spectrum workload (setInput, then every mode's
// Hilbert frequency), then the numpy reference on the modes workload; the
// best of three runs of each.
//
// Measured on the shared 15-core machine (other builds running), pinned to
// one core, best of 3, modes against numpy, two runs: 8.6x at n = 500,
// 6.1-6.5x at 1000, 5.9-6.2x at 1001, 12.7x at 1009, 5.5-5.6x at 2048,
// 5.2-5.3x at 4096.

#include "efd.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

// Each trace is a sine between 5 and 25 Hz plus a weaker cosine between 30 and 70 Hz, sampled at 4
// ms, with noise. The seed depends only on n, so a given length gets the same traces in every run.
std::vector<Eigen::ArrayXf> makeTraces( int n, int count )
{
    std::mt19937 gen( 77u + unsigned(n) );
    std::normal_distribution<float> noise( 0.f, 0.3f );
    std::uniform_real_distribution<float> unif( 0.f, 1.f );
    std::vector<Eigen::ArrayXf> traces;
    for ( int i=0; i<count; i++ )
    {
	Eigen::ArrayXf x( n );
	const float f1 = 5.f + 20.f*unif(gen), f2 = 30.f + 40.f*unif(gen);
	for ( int t=0; t<n; t++ )
	{
	    const float tm = 0.004f * t;
	    x[t] = std::sin( 2.f*float(M_PI)*f1*tm )
		 + 0.6f*std::cos( 2.f*float(M_PI)*f2*tm ) + noise( gen );
	}
	traces.push_back( x );
    }
    return traces;
}

// Runs whole passes over the traces and looks at the clock only after each, so even a time of 0
// gives one pass. Dividing by the real elapsed time makes up for the overrun: 200 traces at 0.3 s
// a pass and a limit of 1 s give 800 / 1.2 = 667 traces/s.
template <class Work>
double tracesPerSecond( const std::vector<Eigen::ArrayXf>& traces,
			double seconds, Work work )
{
    long nrdone = 0;
    const auto start = Clock::now();
    double elapsed = 0.;
    do
    {
	for ( const Eigen::ArrayXf& trc : traces )
	    work( trc );
	nrdone += long(traces.size());
	elapsed = std::chrono::duration<double>( Clock::now()-start ).count();
    } while ( elapsed < seconds );
    return double(nrdone) / elapsed;
}

// Passes the traces to the Python script as raw floats, one trace after the other, with their
// length and number on the command line. Returns -1 if no rate could be read.
double numpyTracesPerSecond( const std::vector<Eigen::ArrayXf>& traces,
			     int n, int maxmodes )
{
    const std::string path = ( std::filesystem::temp_directory_path()
	/ ("efd_bench-" + std::to_string(getpid()) + ".f32") ).string();
    {
	// The stream lives in its own block so that the file is flushed and closed before the script
	// opens it.
	std::ofstream strm( path, std::ios::binary );
	for ( const Eigen::ArrayXf& trc : traces )
	    strm.write( reinterpret_cast<const char*>(trc.data()),
			std::streamsize(sizeof(float)*trc.size()) );
    }
    const std::string cmd = std::string(ORV_PYTHON) + " " + ORV_SOURCE_DIR
	+ "/tests/oracles/efd_oracle.py bench " + path + " "
	+ std::to_string(n) + " " + std::to_string(traces.size()) + " "
	+ std::to_string(maxmodes);
    double res = -1.;
    if ( FILE* pipe = popen(cmd.c_str(),"r") )
    {
	char key[64];
	// Expects a word and a number. The width of 63 leaves room for the closing zero in key.
	if ( fscanf(pipe,"%63s %lf",key,&res) != 2 )
	    res = -1.;
	pclose( pipe );
    }
    std::filesystem::remove( path );
    return res;
}

} // namespace


int main( int argc, char** argv )
{
    const double seconds = argc > 1 ? std::atof( argv[1] ) : 1.0;
    const int maxmodes = 5;
    const int sizes[] = { 500, 1000, 1001, 1009, 2048, 4096 };
    const int nrtraces = 200;

    std::printf( "EFD, one core, %d modes, zero padding, no ramp removal\n",
		 maxmodes );
    std::printf( "%6s %14s %14s %14s %9s\n", "n", "modes trc/s",
		 "spectrum trc/s", "numpy trc/s", "speed-up" );
    double checksum = 0.;
    for ( int n : sizes )
    {
	const std::vector<Eigen::ArrayXf> traces = makeTraces( n, nrtraces );
	EFD efd( maxmodes, EFD::ZeroPad, false, 0 );
	// Best of three for each side: the machine is shared
	double modes = 0., spectrum = 0., numpy = -1.;
	for ( int run=0; run<3; run++ )
	{
	    modes = std::max( modes, tracesPerSecond( traces, seconds,
		[&]( const Eigen::ArrayXf& trc )
		{
		    efd.setInput( trc );
		    for ( int j=0; efd.isValidMode(j); j++ )
			checksum += efd.getMode( j )[n/2];
		} ) );
	    spectrum = std::max( spectrum, tracesPerSecond( traces, seconds,
		[&]( const Eigen::ArrayXf& trc )
		{
		    efd.setInput( trc );
		    for ( int j=0; efd.isValidMode(j); j++ )
			checksum += efd.getModeHTInstFrequency(j,0.004f)(0,n/2);
		} ) );
	    numpy = std::max( numpy, numpyTracesPerSecond(traces,n,maxmodes) );
	}
	std::printf( "%6d %14.0f %14.0f %14.0f %8.1fx\n", n, modes, spectrum,
		     numpy, numpy > 0 ? modes/numpy : 0. );
    }
    std::printf( "(checksum %g)\n", checksum );
    return 0;
}
