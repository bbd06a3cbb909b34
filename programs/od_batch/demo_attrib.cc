// Demo step: OffsetCalc's six outputs on the demo survey's intercept and
// gradient volumes, with the trend slope and the deviations taken from the
// data.

#include "attribseisio.h"
#include "batchcommand.h"
#include "ioman.h"
#include "attribfactory.h"
#include "plugins.h"
#include "seistrcreader.h"
#include <cmath>
#include <cstdio>

using namespace Attrib;

// OffsetCalc is a plug-in: its names are used as they are stored.
static const char* sAttrib = "OffsetCalc";
// The loop in runAVO stops at the closing null. Each text is used as the value of the output
// parameter, as part of the data set name and as part of the result key, so a changed spelling
// affects all three.
static const char* sOutputs[] = { "Fluid Factor", "Lithology Factor",
	"Porosity Factor", "Crossplot Angle", "Crossplot Deviation",
	"AVO Class", nullptr };

namespace
{

// The slope belongs to a line through the origin, whereas the deviations and rho are taken around
// the means.
struct Stats { double slope = 1, sdI = 0, sdG = 0, rho = 0; int nr = 0; };

// Least-squares trend G = s I and the spread, from every 10th trace.
bool getStats( const IOObj& iobj, const IOObj& gobj, Stats& st )
{
    // Visits the positions of the intercept volume and looks up the gradient trace with the same
    // key. Samples are paired by index, so both volumes need the same Z start and step. Positions
    // missing from either volume are passed over.
    SeisTrcReader ir( &iobj ), gr( &gobj );
    if ( !ir.isOK() || !gr.isOK() ) return false;
    const TrcKeySampling& hs = ir.storedSampling().hsamp_;
    double si=0, sg=0, sii=0, sgg=0, sig=0;
    SeisTrc itrc, gtrc;
    for ( od_int64 it=0; it<hs.totalNr(); it+=10 )
    {
	const TrcKey tk( hs.atIndex(it) );
	if ( !ir.getAt(tk,itrc) || !gr.getAt(tk,gtrc) ) continue;
	for ( int iz=0; iz<itrc.size() && iz<gtrc.size(); iz++ )
	{
	    const double I = itrc.get(iz), G = gtrc.get(iz);
	    // A sample counts only if both values are defined, so that all sums cover the same pairs.
	    if ( mIsUdf(I) || mIsUdf(G) ) continue;
	    si += I; sg += G; sii += I*I; sgg += G*G; sig += I*G; st.nr++;
	}
    }
    if ( st.nr < 2 ) return false;
    const double n = st.nr;
    // Minimizes the sum of (G - s I) squared, which gives s = sum(I G) / sum(I I). For I = 1, 2
    // and G = -2, -4 that is -10 / 5 = -2. If all intercepts are zero the slope is undetermined
    // and 1 is used.
    st.slope = sii > 0 ? sig / sii : 1;
    const double vi = sii/n - (si/n)*(si/n), vg = sgg/n - (sg/n)*(sg/n);
    // Rounding can make the variance of nearly constant data slightly negative, and its root would
    // then be NaN.
    st.sdI = std::sqrt( std::max(vi,0.) );
    st.sdG = std::sqrt( std::max(vg,0.) );
    // The covariance divided by both deviations. A constant input has no deviation to divide by
    // and gets 0.
    st.rho = st.sdI > 0 && st.sdG > 0
	   ? (sig/n - (si/n)*(sg/n)) / (st.sdI*st.sdG) : 0;
    return true;
}

// Takes the statistics once, then computes each output with its own descriptor and engine run, and
// reads the stored result back for the summary.
bool runAVO( Batch::DemoContext& ctxt )
{
    if ( !PF().hasDesc(sAttrib) )
    {
	std::printf( "   The OffsetCalc plug-in is not loaded\n" );
	return false;
    }
    const char* grp = SeisTrcTranslatorGroup::sGroupName();
    PtrMan<IOObj> iobj = IOM().getLocal( "Intercept", grp );
    PtrMan<IOObj> gobj = IOM().getLocal( "Gradient", grp );
    if ( !iobj || !gobj )
    {
	std::printf( "   The current survey has no %s volume\n",
		     !iobj ? "'Intercept'" : "'Gradient'" );
	return false;
    }
    Stats st;
    if ( !getStats(*iobj,*gobj,st) )
    {
	std::printf( "   Cannot read the intercept and gradient volumes\n" );
	return false;
    }
    std::printf( "   Trend slope %.4g, sd(I) %.4g, sd(G) %.4g, rho %.3f "
		 "from %d samples\n", st.slope, st.sdI, st.sdG, st.rho, st.nr );

    DescSet ds( false );
    const DescID iid = ds.getStoredID( iobj->key().toString().buf(), 0,
				       "Intercept" );
    const DescID gid = ds.getStoredID( gobj->key().toString().buf(), 0,
				       "Gradient" );
    const char** names = sOutputs;
    bool allok = true;
    for ( int out=0; names[out]; out++ )
    {
	const BufferString outnm( "AVO ", names[out] );
	const DescID id = ds.createDesc( sAttrib,
					 outnm.buf() );
	Desc& d = *ds.getDesc( id );
	// The order of the inputs matters: intercept first, gradient second.
	d.setInput( 0, ds.getDesc(iid) );
	d.setInput( 1, ds.getDesc(gid) );
	d.getValParam( "output" )->setValue( names[out] );
	d.getValParam( "slope" )->setValue( float(st.slope) );
	d.getValParam( "intercept_dev" )->setValue(float(st.sdI));
	d.getValParam( "gradient_dev" )->setValue(float(st.sdG));
	d.getValParam( "correlation" )->setValue(float(st.rho));
	// The width follows the data as a tenth of the intercept deviation: 50 for a deviation of 500.
	d.getValParam( "class2width" )->setValue(float(0.1*st.sdI));
	d.updateParams();

	PtrMan<IOObj> ioobj = IOM().createEntry(
			SeisTrcTranslatorGroup::ioContext(), outnm.buf() );
	Engine eng( ds, id );
	eng.setOutput( new SeisOutputSink(*ioobj) );
	if ( !eng.execute() )
	{
	    std::printf( "   %s: %s\n", outnm.buf(),
			 eng.errMsg().getFullString() );
	    // The remaining outputs are still computed, but the step as a whole is reported as failed.
	    allok = false;
	    continue;
	}
	// A short summary of what was written.
	SeisTrcReader rdr( ioobj );
	SeisTrc trc;
	double mn = 1e30, mx = -1e30; od_int64 nrdef = 0;
	while ( rdr.get(trc) )
	    for ( int iz=0; iz<trc.size(); iz++ )
	    {
		const float v = trc.get( iz );
		if ( mIsUdf(v) ) continue;
		nrdef++; mn = std::min( mn, double(v) );
		mx = std::max( mx, double(v) );
	    }
	std::printf( "   %-24s %lld traces, %lld defined samples, "
		     "range %.4g to %.4g\n", outnm.buf(),
		     (long long)(eng.totalNr()-eng.nrFailedPositions()),
		     (long long)nrdef, mn, mx );
	// Stored under names such as "AVO.Fluid Factor", with the key of the new volume as value.
	ctxt.results_.set( BufferString("AVO.",names[out]).buf(),
			   ioobj->key().toString() );
    }
    return allok;
}

}

static Batch::DemoStepAdder avostep( "AVO attributes (OffsetCalc)", 400,
				     runAVO );
