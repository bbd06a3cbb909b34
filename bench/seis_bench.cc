// Reading a stored 200 x 200 x 500 float volume trace by trace with
// SeisTrcReader, against a plain sequential read of the same file in 1 MiB
// blocks (with and without touching the words); all measured in this run,
// best of several passes, file in the page cache. The plain reads count the
// file's bytes, the reader only the sample bytes it delivers.

#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "ptrman.h"
#include "seistrcreader.h"
#include "seistrcwriter.h"
#include "surveyfixture.h"
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace
{
double now()
{
    return std::chrono::duration<double>(
	    std::chrono::steady_clock::now().time_since_epoch() ).count();
}

const int cNrInl = 200, cNrCrl = 200, cNrZ = 500;
}

int main( int argc, char** argv )
{
    const BufferString root = File::makeTempDir( "seisbench" );
    SurveyInfo si;
    si.setRanges( StepInterval<int>(1,cNrInl,1), StepInterval<int>(1,cNrCrl,1),
		  StepInterval<float>(0.f,(cNrZ-1)*0.004f,0.004f) );
    si.setTransform( Survey::makeTransform(Coord(500000,6000000),BinID(1,1),
					   0.,25.,25.) );
    BufferString err;
    if ( !Survey::createAndSetSurvey(root.buf(),"Bench",si,err) )
	{ std::fprintf( stderr, "survey: %s\n", err.buf() ); return 1; }
    PtrMan<IOObj> ioobj = IOM().createEntry(
			SeisTrcTranslatorGroup::ioContext(), "Bench Volume" );
    {
	SeisTrcWriter wrr( ioobj );
	SeisTrc trc( cNrZ );
	trc.info().sampling = SamplingData<float>( 0.f, 0.004f );
	for ( int inl=1; inl<=cNrInl; inl++ )
	    for ( int crl=1; crl<=cNrCrl; crl++ )
	    {
		trc.info().trckey = TrcKey( BinID(inl,crl) );
		for ( int iz=0; iz<cNrZ; iz++ )
		    trc.set( iz, float(inl*0.001 + crl*0.01 + iz) );
		if ( !wrr.put(trc) ) break;
	    }
	if ( !wrr.close() )
	    { std::fprintf( stderr, "%s\n", wrr.errMsg().getFullString() );
	      return 1; }
    }
    const BufferString fnm = ioobj->mainFileName();
    const double samplebytes = double(cNrInl)*cNrCrl*cNrZ*4;
    const double filebytes = double( File::getFileSize(fnm.buf()) );
    const int nrpasses = argc > 1 ? std::atoi(argv[1]) : 5;

    double bestplain = 1e30, bestrdr = 1e30, bestbare = 1e30, bestrdrbare=1e30;
    od_uint32 chkplain = 0, chkrdr = 0;
    for ( int pass=0; pass<=nrpasses; pass++ )
    {
	// A fresh buffer per pass, as each new reader makes its own: where
	// the allocator places it changes copy speeds a lot on some systems.
	std::vector<char> buf( 1<<20 );
	// Plain: read() of the whole file; both loops touch every 4-byte
	// word once (XOR), so the comparison is about getting the bytes.
	double t0 = now();
	const int fd = ::open( fnm.buf(), O_RDONLY );
	od_uint32 sum = 0;
	for ( ;; )
	{
	    const ssize_t n = ::read( fd, buf.data(), buf.size() );
	    if ( n <= 0 ) break;
	    const od_uint32* w = reinterpret_cast<const od_uint32*>(buf.data());
	    for ( ssize_t i=0; i<n/4; i++ ) sum ^= w[i];
	}
	::close( fd );
	const double tplain = now() - t0;

	// Bare: read() only, the bytes not even looked at.
	t0 = now();
	const int fd2 = ::open( fnm.buf(), O_RDONLY );
	while ( ::read(fd2,buf.data(),buf.size()) > 0 ) {}
	::close( fd2 );
	const double tbare = now() - t0;

	t0 = now();
	SeisTrcReader rdr( ioobj );
	SeisTrc trc;
	od_uint32 rsum = 0;
	od_int64 nrtrcs = 0;
	while ( rdr.get(trc) )
	{
	    const od_uint32* w = reinterpret_cast<const od_uint32*>(trc.data());
	    for ( int i=0; i<trc.size(); i++ ) rsum ^= w[i];
	    nrtrcs++;
	}
	const double trdr = now() - t0;

	// Reader, the samples not looked at.
	t0 = now();
	{
	    SeisTrcReader brdr( ioobj );
	    while ( brdr.get(trc) ) {}
	}
	const double trdrbare = now() - t0;
	if ( nrtrcs != od_int64(cNrInl)*cNrCrl )
	    { std::fprintf( stderr, "read %lld traces\n", (long long)nrtrcs );
	      return 1; }
	if ( pass == 0 ) continue;	// warm-up: file into the page cache
	bestplain = std::min( bestplain, tplain );
	bestrdr = std::min( bestrdr, trdr );
	bestbare = std::min( bestbare, tbare );
	bestrdrbare = std::min( bestrdrbare, trdrbare );
	chkplain = sum; chkrdr = rsum;
    }
    const double mbplain = filebytes / bestplain / 1e6;
    const double mbrdr = samplebytes / bestrdr / 1e6;
    const double mbbare = filebytes / bestbare / 1e6;
    const double mbrdrbare = samplebytes / bestrdrbare / 1e6;
    const double ratiotouch = mbrdr / mbplain;
    const double ratiobare = mbrdrbare / mbbare;
    const double ratio = std::min( ratiotouch, ratiobare );
    std::printf( "volume %dx%dx%d float32: file %.1f MB, samples %.1f MB\n",
		 cNrInl, cNrCrl, cNrZ, filebytes/1e6, samplebytes/1e6 );
    std::printf( "touching every word:\n" );
    std::printf( "  plain sequential read(): %8.1f MB/s (%.4f s)\n",
		 mbplain, bestplain );
    std::printf( "  SeisTrcReader::get     : %8.1f MB/s (%.4f s)  ratio %.2f\n",
		 mbrdr, bestrdr, ratiotouch );
    std::printf( "bytes not looked at:\n" );
    std::printf( "  plain sequential read(): %8.1f MB/s (%.4f s)\n",
		 mbbare, bestbare );
    std::printf( "  SeisTrcReader::get     : %8.1f MB/s (%.4f s)  ratio %.2f\n",
		 mbrdrbare, bestrdrbare, ratiobare );
    std::printf( "lower ratio reader/plain: %.2f (required >= 0.5) %s\n",
		 ratio, ratio >= 0.5 ? "OK" : "TOO SLOW" );
    std::printf( "(checksums %08x %08x)\n", unsigned(chkplain),
		 unsigned(chkrdr) );
    File::removeDir( root.buf() );
    return ratio >= 0.5 ? 0 : 2;
}
