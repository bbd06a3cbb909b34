// od_batch mistie on the demo survey, run as a separate process: the
// corrections it solves undo the misties planted in the demo lines, the
// ties measured again on the corrected seismic are at least 90% smaller,
// and no file it writes holds NaN or infinity.

#include "demosurvey.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "mistiecorrectiondata.h"
#include "mistiedata.h"
#include "runcommand.h"
#include "seisioobjinfo.h"

#include <gtest/gtest.h>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace
{

using testutil::runCommand;

std::string lowerFileText( const char* fnm )
{
    std::ifstream strm( fnm );
    std::stringstream ss;
    ss << strm.rdbuf();
    std::string txt = ss.str();
    for ( auto& c : txt ) c = char( std::tolower((unsigned char)c) );
    return txt;
}

} // namespace


TEST( MistieBatch, DemoSurveyCorrectedAndMeasuredAgain )
{
    const BufferString root = File::makeTempDir( "mistiebatch" );
    ASSERT_FALSE( root.isEmpty() );
    Synth::DemoSurvey demo;
    ASSERT_TRUE( demo.build(root.buf(),"Demo_Survey") ) << demo.errMsg().buf();
    const std::vector<Synth::LineMistie> planted = demo.misties();
    const std::string survdir = IOM().surveyDir().buf();

    const std::string cmd = std::string(ORV_BIN_DIR) + "/od_batch mistie"
	" --dataroot '" + root.buf() + "' --survey Demo_Survey";
    int status = 0;
    const std::string out = runCommand( cmd, status );
    ASSERT_EQ( status, 0 ) << out;

    const std::regex rmsre( "RMS Z mistie before: ([0-9.eE+-]+) ms, after: "
			    "([0-9.eE+-]+) ms" );
    std::smatch m;
    ASSERT_TRUE( std::regex_search(out,m,rmsre) ) << out;
    const double before = std::stod( m[1] ), after = std::stod( m[2] );
    EXPECT_GT( before, 5. ) << out;	// planted: 5 to 20 ms between lines
    EXPECT_LE( after, 0.1*before ) << out;
    EXPECT_NE( out.find("Seismic: corrected copy 'Seismic 2D mistie "
			"corrected' written"), std::string::npos ) << out;

    // The corrected data set is in the survey with every line.
    BufferString err;
    ASSERT_TRUE( IOM().setSurvey(root.buf(),"Demo_Survey",err) ) << err.buf();
    PtrMan<IOObj> corr = IOM().getLocal( "Seismic 2D mistie corrected",
				SeisTrc2DTranslatorGroup::sGroupName() );
    ASSERT_TRUE( corr );
    TypeSet<Pos::GeomID> gids;
    SeisIOObjInfo( corr.ptr() ).getGeomIDs( gids );
    EXPECT_EQ( gids.size(), int(planted.size()) );

    // The corrections undo the planted misties: the 3D is the reference,
    // and a line later by dz needs -dz (in ms), phase -phase, scale 1/amp.
    const std::string misc = FilePath( survdir.c_str(), "Misc" ).fullPath().buf();
    const BufferString corfnm = FilePath( misc.c_str(), "misties.miscor" )
					.fullPath();
    MistieCorrectionData cor;
    ASSERT_TRUE( cor.read(corfnm) ) << cor.errMsg().buf();
    for ( const auto& pl : planted )
    {
	SCOPED_TRACE( pl.linename_.buf() );
	float z, ph, amp;
	ASSERT_TRUE( cor.get(pl.linename_.buf(),z,ph,amp) );
	EXPECT_NEAR( z, -pl.dz_*1000., 1. );
	EXPECT_NEAR( ph, -pl.phase_, 3. );
	EXPECT_NEAR( amp, 1./pl.amp_, 0.03/pl.amp_ );
    }

    // Every tie of the corrected data measured, none left with a mistie.
    MistieData again;
    const BufferString againfnm = FilePath( misc.c_str(),
				"misties_corrected.mistie" ).fullPath();
    ASSERT_TRUE( again.read(againfnm,false,false) );
    EXPECT_GE( again.size(), 6 );
    for ( int idx=0; idx<again.size(); idx++ )
    {
	SCOPED_TRACE( BufferString(again.lineA(idx)," - ",again.lineB(idx)) );
	EXPECT_GT( again.getQuality(idx), 0.5f );
	EXPECT_LT( std::fabs(again.getZMistie(idx)), 1.f );
	EXPECT_LT( std::fabs(again.getPhaseMistie(idx)), 4.f );
	EXPECT_NEAR( again.getAmpMistie(idx), 1.f, 0.03f );
    }

    for ( const char* nm : { "misties.mistie", "misties.miscor",
			     "misties_corrected.mistie" } )
    {
	const std::string txt = lowerFileText(
			FilePath(misc.c_str(),nm).fullPath().buf() );
	EXPECT_FALSE( txt.empty() ) << nm;
	EXPECT_EQ( txt.find("nan"), std::string::npos ) << nm;
	EXPECT_EQ( txt.find("inf"), std::string::npos ) << nm;
    }
    File::removeDir( root.buf() );
}
