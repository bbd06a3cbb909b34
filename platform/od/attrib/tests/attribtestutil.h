#pragma once
// Surveys and in-memory data sets for the attribute tests.

#include "attribdescset.h"
#include "attribengine.h"
#include "attribfactory.h"
#include "attribstorage.h"
#include "survinfo.h"

namespace AttrTest
{
// Inlines 100-108 step 2, crosslines 20-28 step 2, Z 0.1-1.1 s step 4 ms.
inline void setTestSurvey()
{
    SurveyInfo si;
    si.setName( "Attrib test" );
    si.setRanges( StepInterval<int>(100,108,2), StepInterval<int>(20,28,2),
		  StepInterval<float>(0.1f,1.1f,0.004f) );
    si.setWorkRanges( StepInterval<int>(100,108,2), StepInterval<int>(20,28,2),
		      StepInterval<float>(0.1f,1.1f,0.004f) );
    si.setSurvDataType( SurveyInfo::Both2DAnd3D );
    Survey::setCurrentInfo( si );
}

// A volume in memory whose sample value is f(inl, crl, absolute index).
template <class Fn>
inline Attrib::MemSeisData* makeVolume( const char* id,
		const TrcKeySampling& hs, const StepInterval<float>& zs, Fn f )
{
    Attrib::MemSeisData* md = new Attrib::MemSeisData( hs, zs, 1 );
    const int first = roundHalfAway( zs.start / zs.step );
    for ( od_int64 it=0; it<hs.totalNr(); it++ )
    {
	const BinID b = hs.atIndex( it );
	float* trc = md->trace( TrcKey(b) );
	for ( int iz=0; iz<md->nrZ(); iz++ )
	    trc[iz] = f( b.inl(), b.crl(), first+iz );
    }
    Attrib::MemSeisData::add( id, md );
    return md;
}

inline TrcKeySampling testArea()
{ return TrcKeySampling( BinID(100,20), BinID(108,28), BinID(2,2) ); }

// A set with the stored input and one attribute on it.
inline Attrib::DescID addAttrib( Attrib::DescSet& ds, const char* attrnm,
				 const Attrib::DescID& inpid,
				 const char* userref )
{
    const Attrib::DescID id = ds.createDesc( attrnm, userref );
    Attrib::Desc* d = ds.getDesc( id );
    if ( d && d->nrInputs() > 0 ) d->setInput( 0, ds.getDesc(inpid) );
    return id;
}
}
