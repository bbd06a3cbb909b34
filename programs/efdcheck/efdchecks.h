#pragma once
// The checks of the EFD check program: a fixed spectrum segmentation, the
// mode-number test and a three-tone demonstration, with the comparison that
// reports the first array that differs. Header only, so a test can run the
// same checks on altered expectations.

#include "efd.h"

#include "bufstring.h"
#include "numtext.h"

#include <cmath>
#include <functional>
#include <locale>
#include <sstream>
#include <vector>

namespace EFDCheck
{

// Reaches the protected state the checks set and read.
struct Access : public EFD
{
    using EFD::EFD;
    using EFD::computeFreqSegments;
    using EFD::spectrum_;
    using EFD::bounds_;
    using EFD::rankidx_;
    using EFD::freqs_;
};


struct Segmentation
{
    int			nrbins_		= 0;
    std::vector<float>	realparts_;	// of the lowest bins; the rest is 0
    std::vector<int>	bounds_;
    std::vector<int>	rankidx_;
    std::vector<float>	freqs_;
    float		freqtol_	= 1e-6f;
};


/* A 44-bin spectrum with four interior peaks. The expected centre
   frequencies are 2 pi b / 44 formed in single precision; the decomposition
   forms them as b times the float bin step, which differs by up to 2.4e-7,
   while a wrong bin differs by 0.14: the tolerance sits between. */

inline Segmentation standardSegmentation()
{
    Segmentation seg;
    seg.nrbins_ = 44;
    seg.realparts_ = { 1.f, 1.5f, 1.8f, 0.5f, 4.f, 5.f, 3.f, 1.f, 0.5f, 1.f,
		       3.f, 1.5f, 0.5f, 1.f, 1.5f, 3.f, 4.f, 2.f, 1.f, 0.5f,
		       0.5f, 0.4f, 0.4f };
    seg.bounds_ = { 0, 3, 8, 12, 22 };
    seg.rankidx_ = { 5, 16, 10, 2 };
    const float pi = float( M_PI );
    for ( int b : { 2, 5, 10, 16 } )
	seg.freqs_.push_back( ( float(b*2) * pi ) / 44.f );
    return seg;
}


inline void addRows( const std::vector<BufferString>& expected,
		     const std::vector<BufferString>& received,
		     BufferString& out )
{
    const size_t nrrows = std::max( expected.size(), received.size() );
    for ( size_t i=0; i<nrrows; i++ )
    {
	out.add( i < expected.size() ? expected[i] : BufferString(" ") )
	   .add( " - " )
	   .add( i < received.size() ? received[i] : BufferString(" ") )
	   .add( '\n' );
    }
}


/*!\brief Passes when the sizes are equal and every element is equal. On
  failure appends "<title>\nExpected - Received\n" and one row per index up
  to the larger size. */

inline bool compareInts( const char* title, const std::vector<int>& expected,
			 const Eigen::ArrayXi& received, BufferString& out )
{
    bool same = Eigen::Index(expected.size()) == received.size();
    for ( Eigen::Index i=0; same && i<received.size(); i++ )
	same = expected[i] == received[i];
    if ( same )
	return true;

    std::vector<BufferString> exptxt, rectxt;
    for ( int v : expected )
	exptxt.push_back( BufferString(OD::numText(v)) );
    for ( Eigen::Index i=0; i<received.size(); i++ )
	rectxt.push_back( BufferString(OD::numText(int(received[i]))) );
    out.add( title ).add( '\n' ).add( "Expected - Received\n" );
    addRows( exptxt, rectxt, out );
    return false;
}


/*!\brief Passes when the sizes are equal and every element lies within tol
  of the expected one (a NaN never does). The failure report also gives the
  two counts. */

inline bool compareFloats( const char* title,
			   const std::vector<float>& expected,
			   const Eigen::ArrayXf& received, float tol,
			   BufferString& out )
{
    bool same = Eigen::Index(expected.size()) == received.size();
    for ( Eigen::Index i=0; same && i<received.size(); i++ )
	same = std::abs( expected[i] - received[i] ) <= tol;
    if ( same )
	return true;

    std::vector<BufferString> exptxt, rectxt;
    for ( float v : expected )
	exptxt.push_back( BufferString(OD::numText(double(v),6)) );
    for ( Eigen::Index i=0; i<received.size(); i++ )
	rectxt.push_back( BufferString(OD::numText(double(received[i]),6)) );
    out.add( title ).add( '\n' ).add( "Expected - Received\n" )
       .add( int(expected.size()) ).add( " - " ).add( int(received.size()) )
       .add( '\n' );
    addRows( exptxt, rectxt, out );
    return false;
}


// Step 1: segments a fixed spectrum; bounds, then rank index, then
// frequencies, reporting only the first that differs.
inline bool test_computeFreqSegments( Access& efd, const Segmentation& seg,
				     BufferString& out )
{
    efd.spectrum_ = Eigen::VectorXcf::Zero( seg.nrbins_ );
    for ( size_t k=0; k<seg.realparts_.size()
		   && Eigen::Index(k)<efd.spectrum_.size(); k++ )
	efd.spectrum_[k] = std::complex<float>( seg.realparts_[k], 0.f );

    efd.computeFreqSegments();

    if ( !compareInts("test_computeFreqSegments failed: Segment Bounds",
		      seg.bounds_,efd.bounds_,out)
      || !compareInts("test_computeFreqSegments failed: Rank Index",
		      seg.rankidx_,efd.rankidx_,out)
      || !compareFloats("test_computeFreqSegments failed: Central Frequencies",
			seg.freqs_,efd.freqs_,seg.freqtol_,out) )
	return false;

    out.add( "test_computeFreqSegments: OK\n" );
    return true;
}


// Step 2, on the four modes left by step 1.
inline bool test_isValidMode( const EFD& efd, BufferString& out )
{
    struct Expect { int mode_; bool valid_; const char* msg_; };
    const Expect expects[] = {
	{ -2, false, "test_validMode failed: negative mode number should be invalid\n" },
	{ 0, true, "test_validMode failed: mode number of 0 should be valid\n" },
	{ 3, true, "test_validMode failed: mode number of 3 should be valid\n" },
	{ 6, false, "test_validMode failed: mode number of 6 should be invalid\n" },
    };
    for ( const Expect& ex : expects )
    {
	if ( efd.isValidMode(ex.mode_) != ex.valid_ )
	    { out.add( ex.msg_ ); return false; }
    }

    out.add( "test_isValidMode: OK\n" );
    return true;
}


// Step 3: decomposes three tones into three modes and prints their centre
// frequencies (radians per sample); no pass condition.
inline bool test_threeToneSignal( Access& efd, BufferString& out )
{
    const Eigen::ArrayXf t = Eigen::ArrayXf::LinSpaced( 1001, 0.f, 1.f );
    const float w1 = float( 2.*M_PI*450. );
    const float w2 = float( 2.*M_PI*4. );
    const float w3 = float( 2.*M_PI*20. );
    Eigen::ArrayXf s( t.size() );
    for ( Eigen::Index i=0; i<t.size(); i++ )
	s[i] = 1.f*std::cos(w1*t[i]) + 2.f*std::cos(w2*t[i])
	     + 5.f*std::cos(w3*t[i]);

    efd.setMaxModes( 3 );
    efd.setInput( s );

    std::ostringstream strm;
    strm.imbue( std::locale::classic() );
    strm << efd.freqs_;
    out.add( strm.str() ).add( '\n' );
    return true;
}


/*!\brief The three steps in order on one decomposition; a step runs only
  when the one before it passed. Each step's text goes to print. Returns
  the exit status: 0 when all passed. */

inline int runChecks( Access& efd, const Segmentation& seg,
		      const std::function<void(const BufferString&)>& print )
{
    BufferString txt;
    bool ok = test_computeFreqSegments( efd, seg, txt );
    print( txt );
    if ( ok )
    {
	txt.setEmpty();
	ok = test_isValidMode( efd, txt );
	print( txt );
    }
    if ( ok )
    {
	txt.setEmpty();
	ok = test_threeToneSignal( efd, txt );
	print( txt );
    }
    return ok ? 0 : 1;
}

} // namespace EFDCheck
