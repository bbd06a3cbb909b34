// OrvFFT against numpy's FFT (pocketfft) on one core, side by side.
//   fft_bench [seconds-per-measurement] [length ...]
// Per length and kind (complex or real forward transform, float or double):
// the time of one batch of 64 rows, ours (one object, row after row) and
// numpy's (one fft or rfft call on the same 64 x n batch, in a python3
// process kept open for the whole run). The two alternate, five rounds, and
// each side keeps its best; ratio = numpy time / our time, so above 1 means
// ours is faster. Run it pinned to one core: taskset -c N fft_bench.

#include "orvfft.h"

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;
const int cRows = 64;
const int cRounds = 5;

// The numpy side: a python3 process reading requests on a pipe.
class NumpyTimer
{
public:
    NumpyTimer()
    {
	int tochild[2], fromchild[2];
	if ( pipe(tochild) || pipe(fromchild) )
	    return;
	pid_ = fork();
	if ( pid_ == 0 )
	{
	    dup2( tochild[0], 0 );
	    dup2( fromchild[1], 1 );
	    close( tochild[1] ); close( fromchild[0] );
	    const std::string script = std::string(ORV_SOURCE_DIR)
				     + "/bench/fft_bench_numpy.py";
	    execl( ORV_PYTHON, ORV_PYTHON, script.c_str(), (char*)nullptr );
	    _exit( 127 );
	}
	close( tochild[0] ); close( fromchild[1] );
	to_ = fdopen( tochild[1], "w" );
	from_ = fdopen( fromchild[0], "r" );
    }

    ~NumpyTimer()
    {
	if ( to_ ) fclose( to_ );
	if ( from_ ) fclose( from_ );
	if ( pid_ > 0 ) waitpid( pid_, nullptr, 0 );
    }

    // Seconds per batch, or -1 when python fails.
    double time( const char* kind, int n, const std::string& path,
		 double seconds )
    {
	if ( !to_ || !from_ )
	    return -1.;
	std::fprintf( to_, "%s %d %d %s %g\n", kind, n, cRows, path.c_str(),
		      seconds );
	std::fflush( to_ );
	double res = -1.;
	if ( std::fscanf(from_,"%lf",&res) != 1 )
	    res = -1.;
	return res;
    }

private:
    pid_t	pid_ = -1;
    FILE*	to_ = nullptr;
    FILE*	from_ = nullptr;
};


template <class Work>
double perBatch( double seconds, Work work )
{
    work();
    long reps = 1;
    for ( ;; reps *= 2 )
    {
	const auto start = Clock::now();
	for ( long r=0; r<reps; r++ )
	    work();
	const double el =
		std::chrono::duration<double>( Clock::now()-start ).count();
	if ( el >= seconds )
	    return el / double(reps);
    }
}


double checksum = 0.;

// Best times of ours and numpy's for one length and kind.
template <class T, bool Real>
void measure( int n, const char* kind, NumpyTimer& numpy, double seconds,
	      const std::string& path, double& ours, double& theirs )
{
    typedef std::complex<T> Cplx;
    std::mt19937 gen( 5u + unsigned(n) );
    std::normal_distribution<T> nd;
    const int width = Real ? n : 2*n;
    std::vector<T> in( size_t(cRows)*width );
    for ( T& v : in )
	v = nd( gen );
    {
	std::ofstream strm( path, std::ios::binary );
	strm.write( reinterpret_cast<const char*>(in.data()),
		    std::streamsize(sizeof(T)*in.size()) );
    }
    const int outw = Real ? n/2+1 : n;
    std::vector<Cplx> out( size_t(cRows)*outw );
    OrvFFT::Transform<T> fft;
    auto work = [&]()
    {
	for ( int r=0; r<cRows; r++ )
	{
	    if constexpr ( Real )
		fft.forwardReal( in.data() + size_t(r)*width,
				 out.data() + size_t(r)*outw, n );
	    else
		fft.forward( reinterpret_cast<const Cplx*>(in.data())
			     + size_t(r)*n, out.data() + size_t(r)*outw, n );
	}
    };
    ours = theirs = 1e30;
    for ( int round=0; round<cRounds; round++ )
    {
	ours = std::min( ours, perBatch(seconds,work) );
	const double t = numpy.time( kind, n, path, seconds );
	theirs = t < 0 ? -1. : std::min( theirs, t );
    }
    checksum += std::abs( out[outw/2] );
}

} // namespace


int main( int argc, char** argv )
{
    const double seconds = argc > 1 ? std::atof( argv[1] ) : 0.01;
    std::vector<int> lengths;
    for ( int i=2; i<argc; i++ )
	lengths.push_back( std::atoi(argv[i]) );
    if ( lengths.empty() )
	lengths = { 500, 512, 539, 1000, 1001, 1009, 1024, 1331, 2002, 2018,
		    2048, 2197, 2310, 4096, 4913, 4999, 5005, 8192, 10007,
		    15015, 16384, 29989, 30011, 30030 };

    const std::string path = ( std::filesystem::temp_directory_path()
	/ ("fft_bench-" + std::to_string(getpid()) + ".bin") ).string();
    NumpyTimer numpy;
    std::printf( "Forward FFT of a batch of %d rows, one core, best of %d "
		 "alternating rounds; ratio = numpy time / ours\n",
		 cRows, cRounds );
    std::printf( "%6s | %21s | %21s | %21s | %21s\n", "", "complex float",
		 "complex double", "real float", "real double" );
    std::printf( "%6s |", "n" );
    for ( int k=0; k<4; k++ )
	std::printf( " %7s %7s %5s |", "us", "numpy", "ratio" );
    std::printf( "\n" );
    double worst = 1e30;
    for ( int n : lengths )
    {
	double ours[4], theirs[4];
	measure<float,false>( n, "cf", numpy, seconds, path, ours[0], theirs[0] );
	measure<double,false>( n, "cd", numpy, seconds, path, ours[1], theirs[1] );
	measure<float,true>( n, "rf", numpy, seconds, path, ours[2], theirs[2] );
	measure<double,true>( n, "rd", numpy, seconds, path, ours[3], theirs[3] );
	std::printf( "%6d |", n );
	for ( int k=0; k<4; k++ )
	{
	    const double ratio = theirs[k] > 0 ? theirs[k] / ours[k] : 0.;
	    worst = std::min( worst, ratio );
	    std::printf( " %7.1f %7.1f %5.2f |", 1e6*ours[k], 1e6*theirs[k],
			 ratio );
	}
	std::printf( "\n" );
	std::fflush( stdout );
    }
    std::filesystem::remove( path );
    std::printf( "lowest ratio %.2f (checksum %g)\n", worst, checksum );
    return 0;
}
