// What the demo steps that compute an attribute into memory share.

#include "batchcommand.h"

#include "attribdescset.h"
#include "attribengine.h"
#include "attribfactory.h"
#include "survinfo.h"

#include <chrono>
#include <cmath>
#include <cstdio>

// Runs an attribute over a small block in the middle of the survey and condenses each output to
// one mean absolute value. The block made here is meant as the sampling for the run, which fills a
// summary with means, trace count, time and component names. The strongest-output functions only
// read that summary, so they come after a successful run.
TrcKeyZSampling Batch::centralBlock( int half )
{
    TrcKeyZSampling tkzs;
    const StepInterval<int> inls = SI().inlRange();
    const StepInterval<int> crls = SI().crlRange();
    // With inlines 100 to 110 in steps of 1, the middle is 105, and half = 2 gives 103 to 107: at
    // most 2*half+1 lines each way.
    const int inlmid = inls.atIndex( inls.nrSteps()/2 );
    const int crlmid = crls.atIndex( crls.nrSteps()/2 );
    // The corners are clamped to the survey range, so a survey narrower than the block gives a
    // smaller block.
    tkzs.hsamp_ = TrcKeySampling(
	BinID( std::max(inls.start,inlmid-half*inls.step),
	       std::max(crls.start,crlmid-half*crls.step) ),
	BinID( std::min(inls.stop,inlmid+half*inls.step),
	       std::min(crls.stop,crlmid+half*crls.step) ),
	BinID( inls.step, crls.step ) );
    tkzs.zsamp_ = SI().zRange();
    return tkzs;
}


// Adds a new description to ds and leaves it there. On false, summ may be partly filled and must
// not be used as a result.
bool Batch::runAttribOutputs( Attrib::DescSet& ds, const Attrib::DescID& inp,
			      const char* attrnm, const char* userref,
			      const char* params, const TrcKeyZSampling& tkzs,
			      const char* memprefix, const char* msgnm,
			      AttribRunSummary& summ )
{
    const Attrib::DescID id = ds.createDesc( attrnm, userref );
    Attrib::Desc* desc = ds.getDesc( id );
    uiString err;
    if ( !desc || !desc->setInput(0,ds.getDesc(inp))
      || !desc->parseDefStr(BufferString(attrnm," ",params),err) )
    {
	std::printf( "   %s: cannot set up the attribute%s%s\n", msgnm,
		     err.isEmpty() ? "" : ": ", err.getFullString() );
	return false;
    }
    desc->updateParams();

    summ.nrout_ = desc->nrOutputs();
    summ.means_.assign( summ.nrout_, 0. );
    summ.nrtraces_ = 0;
    const auto start = std::chrono::steady_clock::now();
    for ( int out=0; out<summ.nrout_; out++ )
    {
	desc->selectOutput( out );
	// The output number makes each memory name distinct, such as prefix0 and prefix1.
	const BufferString memid( memprefix, out );
	Attrib::Engine eng( ds, id );
	eng.setSampling( tkzs );
	eng.setOutput( new Attrib::MemOutputSink(memid) );
	if ( !eng.execute() )
	{
	    std::printf( "   %s output %d: FAILED: %s\n", msgnm, out+1,
			 eng.errMsg().getFullString() );
	    return false;
	}
	RefMan<Attrib::MemSeisData> res = Attrib::MemSeisData::find( memid );
	if ( !res )
	    { std::printf( "   %s: no result\n", msgnm ); return false; }
	// Overwritten on each pass, so the count is that of the last output, not a sum.
	summ.nrtraces_ = res->nrPresent();
	double sum = 0.;
	od_int64 nr = 0;
	const TrcKeySampling& hs = res->horSampling();
	for ( od_int64 it=0; it<hs.totalNr(); it++ )
	{
	    const TrcKey tk( hs.atIndex(it) );
	    if ( !res->isPresent(tk) ) continue;
	    const float* trc = res->trace( tk );
	    // Undefined and non-finite samples count in neither sum nor number: -2, 4 and an undefined
	    // value give (2+4)/2 = 3.
	    for ( int iz=0; iz<res->nrZ(); iz++ )
		if ( std::isfinite(trc[iz]) && !mIsUdf(trc[iz]) )
		    { sum += std::abs( trc[iz] ); nr++; }
	}
	summ.means_[out] = nr ? sum / double(nr) : 0.;
	Attrib::MemSeisData::remove( memid );
    }
    desc->selectOutput( 0 );
    summ.secs_ = std::chrono::duration<double>(
			std::chrono::steady_clock::now()-start ).count();

    // Component names from a provider on the description.
    summ.compnms_.setEmpty();
    if ( Attrib::Provider* prov = Attrib::PF().create(*desc) )
    {
	// The reference is held while the names are read; prov must not be used after unRef.
	prov->ref();
	prov->getCompNames( summ.compnms_ );
	prov->unRef();
    }
    return true;
}


// Returns -1 when there are no outputs. The strict comparison keeps the first of equal means: 2,
// 5, 5 gives index 1.
int Batch::strongestOutput( const AttribRunSummary& summ )
{
    int best = -1;
    for ( int out=0; out<int(summ.means_.size()); out++ )
	if ( best < 0 || summ.means_[out] > summ.means_[best] )
	    best = out;
    return best;
}


void Batch::printStrongest( const AttribRunSummary& summ )
{
    const int best = strongestOutput( summ );
    if ( best >= 0 && summ.compnms_.validIdx(best) )
	std::printf( "     strongest: %s\n", summ.compnms_.get(best).buf() );
}
