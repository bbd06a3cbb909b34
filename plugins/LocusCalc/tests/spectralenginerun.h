#pragma once
// One output of an attribute over the whole attribute test area through the
// engine, with a given number of threads and provider trees.

#include "attribtestutil.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace SpectralTest
{

// Trace after trace in position order; empty when the run failed.
inline std::vector<float> runEngine( const Attrib::DescSet& ds,
				     const Attrib::DescID& id, int output,
				     int nrthreads, int nrtrees )
{
    using namespace Attrib;
    DescSet set( ds );
    set.getDesc( id )->selectOutput( output );
    const std::string memid = "mem:SpectralEngineOut";
    Engine eng( set, id );
    eng.setNrThreads( nrthreads );
    eng.setNrProviderTrees( nrtrees );
    eng.setOutput( new MemOutputSink(memid.c_str()) );
    std::vector<float> res;
    const bool ok = eng.execute();
    EXPECT_TRUE( ok ) << eng.errMsg().getFullString();
    if ( !ok )
	return res;
    EXPECT_EQ( eng.nrTreesUsed(), nrtrees );
    RefMan<MemSeisData> data = MemSeisData::find( memid.c_str() );
    EXPECT_TRUE( data );
    if ( !data )
	return res;
    const TrcKeySampling& hs = data->horSampling();
    for ( od_int64 it=0; it<hs.totalNr(); it++ )
    {
	const TrcKey tk( hs.atIndex(it) );
	EXPECT_TRUE( data->isPresent(tk) );
	const float* trc = data->trace( tk );
	res.insert( res.end(), trc, trc+data->nrZ() );
    }
    MemSeisData::remove( memid.c_str() );
    return res;
}

} // namespace SpectralTest
