#pragma once
// For the tests of the spectral editors: a small survey with a synthetic
// 30 Hz sine volume in memory, and the test panel run as a user runs it
// (the editor's button, a position in the dialog, OK or Cancel).

#include "attribedtesthelp.h"
#include "uiinteraction.h"
#include "uibutton.h"
#include "uiflatviewer.h"
#include "uitrcposdlg.h"
#include "attribstorage.h"
#include "survinfo.h"
#include <cmath>

namespace SpecEdTest
{

const BinID cPos( 120, 340 );

// inl 116-124, crl 336-344 (step 2); Z from 0 in 250 steps of zstep.
inline void setSurvey( ZDomain::Def::Kind kind, float zstep )
{
    SurveyInfo si;
    si.setName( "Spectral editors" );
    const StepInterval<int> inl( 116, 124, 2 ), crl( 336, 344, 2 );
    const StepInterval<float> z( 0.f, 250*zstep, zstep );
    si.setRanges( inl, crl, z );
    si.setWorkRanges( inl, crl, z );
    si.setZDomain( kind );
    Survey::setCurrentInfo( si );
}

// A 30 Hz sine (per Z unit) on every trace, a little stronger at higher
// crosslines.
inline void makeSine( const char* id, float zstep )
{
    const TrcKeySampling hs( BinID(116,336), BinID(124,344), BinID(2,2) );
    RefMan<Attrib::MemSeisData> md = new Attrib::MemSeisData( hs,
				StepInterval<float>(0.f,250*zstep,zstep), 1 );
    for ( od_int64 it=0; it<hs.totalNr(); it++ )
    {
	const BinID b = hs.atIndex( it );
	float* trc = md->trace( TrcKey(b) );
	for ( int iz=0; iz<md->nrZ(); iz++ )
	    trc[iz] = float( (1. + 0.01*(b.crl()-336))
			    * std::sin(2.*M_PI*30.*iz*zstep) );
    }
    Attrib::MemSeisData::add( id, md.ptr() );
}

// The windows of a kind the editor holds (its panel's dialog, viewers).
template <class T>
inline ObjectSet<T> windows( uiBaseObject& ed )
{
    ObjectSet<T> res;
    findAllOfType<T>( &ed, res );
    return res;
}

// Presses the test button, picks the position and answers the dialog.
inline void runPanel( uiScriptedInteraction& drv, uiBaseObject& ed,
		      const char* button, const BinID& pos, bool accept )
{
    auto* but = EdTest::field<uiPushButton>( ed, button );
    ASSERT_TRUE( but );
    but->click();
    ObjectSet<uiTrcPositionDlg> dlgs = windows<uiTrcPositionDlg>( ed );
    ASSERT_EQ( dlgs.size(), 1 );
    uiTrcPositionDlg& dlg = *dlgs.first();
    EXPECT_FALSE( dlg.isHidden() );
    ASSERT_TRUE( dlg.inlFld() && dlg.crlFld() );
    dlg.inlFld()->setValue( pos.inl() );
    dlg.crlFld()->setValue( pos.crl() );
    drv.close( dlg, accept );
}

// The pack the panel's viewer shows, null when there is none.
inline const FlatDataPack* shownPack( uiBaseObject& ed )
{
    ObjectSet<uiFlatViewMainWin> wins = windows<uiFlatViewMainWin>( ed );
    if ( wins.size() != 1 || !wins.first()->viewer(0) ) return nullptr;
    const uiFlatViewer& vwr = *wins.first()->viewer( 0 );
    return vwr.getPack( vwr.lastDestination() == 0 );
}

} // namespace SpecEdTest
