#pragma once
// Two stored data sets of the current survey compared trace by trace: the
// same positions in the same order, the same sampling, the same bits.

#include "ioman.h"
#include "ptrman.h"
#include "seistrcreader.h"
#include "gtest/gtest.h"
#include <cstring>

namespace testutil
{

struct TraceCount
{
    int		nrtrcs_ = 0;
    int		nrnonzero_ = 0;	// traces with a defined non-zero sample
};

inline void expectSameTraces( const char* nm1, const char* nm2, bool is2d,
			      TraceCount& cnt )
{
    const char* grp = is2d ? SeisTrc2DTranslatorGroup::sGroupName()
			   : SeisTrcTranslatorGroup::sGroupName();
    PtrMan<IOObj> io1 = IOM().getLocal( nm1, grp );
    PtrMan<IOObj> io2 = IOM().getLocal( nm2, grp );
    ASSERT_TRUE( io1 ) << nm1;
    ASSERT_TRUE( io2 ) << nm2;
    SeisTrcReader rdr1( io1.ptr() ), rdr2( io2.ptr() );
    ASSERT_TRUE( rdr1.prepareWork() ) << rdr1.errMsg().getFullString();
    ASSERT_TRUE( rdr2.prepareWork() ) << rdr2.errMsg().getFullString();
    SeisTrc t1, t2;
    while ( rdr1.get(t1) )
    {
	ASSERT_TRUE( rdr2.get(t2) ) << nm2 << " ends early";
	ASSERT_TRUE( t1.info().trckey == t2.info().trckey )
	    << "line " << t1.info().lineNr() << " trace " << t1.info().trcNr();
	ASSERT_EQ( t1.size(), t2.size() );
	ASSERT_EQ( t1.startPos(), t2.startPos() );
	EXPECT_EQ( std::memcmp(t1.data(),t2.data(),t1.size()*sizeof(float)),
		   0 ) << "line " << t1.info().lineNr() << " trace "
		       << t1.info().trcNr();
	for ( int idx=0; idx<t1.size(); idx++ )
	    if ( t1.get(idx) != 0 && !mIsUdf(t1.get(idx)) )
		{ cnt.nrnonzero_++; break; }
	cnt.nrtrcs_++;
    }
    EXPECT_FALSE( rdr2.get(t2) ) << nm2 << " has more traces";
}

} // namespace testutil
