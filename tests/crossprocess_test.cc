// Objects written by this process are read back by od_batch.

#include "demosurvey.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "file.h"
#include "ioman.h"
#include "runcommand.h"
#include "seistrcreader.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace
{
std::string runBatch( const BufferString& args, int& status )
{
    const std::string out = testutil::runCommand( std::string(ORV_BIN_DIR)
				+ "/od_batch " + args.buf(), status );
    // -1 is a failure of popen or pclose and no wait status; decoding it would turn it into 255.
    if ( status != -1 )
	status = WEXITSTATUS( status );
    return out;
}
}

TEST( CrossProcess, BatchReadsWhatThisProcessWrote )
{
    Synth::DemoSetup su;
    // 21 inlines by 16 crosslines, 336 positions, keep the survey small.
    su.inlrg_ = StepInterval<int>( 10, 30, 1 );
    su.crlrg_ = StepInterval<int>( 50, 80, 2 );
    su.binsize_ = 60.;
    su.noise_ = 0.5;
    Synth::DemoSurvey demo( su );
    const BufferString root = File::makeTempDir( "xproc" );
    ASSERT_TRUE( demo.build(root.buf(),"Written here") ) << demo.errMsg();

    // Checksums computed here, from the stored objects.
    PtrMan<IOObj> vol = IOM().getLocal( Synth::DemoSurvey::sKeySeismic(),
				SeisTrcTranslatorGroup::sGroupName() );
    ASSERT_TRUE( vol );
    SeisTrcReader rdr( vol );
    ASSERT_TRUE( rdr.prepareWork() );
    // The sum is later compared as text, so its type and the order of adding matter: another order
    // may round to other digits.
    double abssum = 0; int nrtrcs = 0;
    SeisTrc trc;
    while ( rdr.get(trc) )
    {
	nrtrcs++;
	for ( int i=0; i<trc.size(); i++ ) abssum += std::abs( trc.get(i) );
    }
    // The index counts from zero: 2 is the 'Horizon 3' looked for in the output.
    PtrMan<IOObj> hobj = IOM().getLocal( Synth::DemoSurvey::horizonName(2).buf(),
				EMHorizon3DTranslatorGroup::sGroupName() );
    ASSERT_TRUE( hobj );
    RefMan<EM::EMObject> em = EM::EMM().loadIfNotFullyLoaded( hobj->key() );
    // The plain pointer is valid only while em holds the object. A failed load gives null here and
    // is caught by the next line.
    auto* hor = dynamic_cast<EM::Horizon3D*>( em.ptr() );
    ASSERT_TRUE( hor );
    double zsum = 0;
    const TrcKeySampling hs = hor->range();
    for ( od_int64 i=0; i<hs.totalNr(); i++ )
	zsum += hor->getZ( hs.atIndex(i) );

    int status = 0;
    // The single quotes keep the survey name with its space one argument for the shell.
    const std::string out = runBatch(
	BufferString("info '",root.buf(),"' 'Written here'"), status );
    ASSERT_EQ( status, 0 ) << out;
    const std::string seisline = "Seismic 'Seismic': " + std::to_string(nrtrcs)
				+ " traces, abs sum " + toString(abssum);
    EXPECT_NE( out.find(seisline), std::string::npos ) << seisline << "\n" << out;
    const std::string horline = "3D horizon 'Horizon 3': "
	+ std::to_string(hs.totalNr()) + " nodes, 2 attributes, Z sum "
	+ toString(zsum);
    EXPECT_NE( out.find(horline), std::string::npos ) << horline << "\n" << out;
    // These texts are fixed, not computed from the stored objects, so a change to the demo
    // survey's names or counts must be repeated here.
    for ( const char* expect : { "2D line 'Line C'", "Fault 'Fault A': 7 sticks",
	    "Polygon 'Outline polygon': 4 locations", "Well 'Well B'",
	    "Random line set 'Random lines': 2 lines", "2D horizon '2D Horizon 4': 4 lines",
	    "CRS EPSG:32631" } )
	EXPECT_NE( out.find(expect), std::string::npos ) << expect << "\n" << out;
    File::removeDir( root.buf() );
}

TEST( CrossProcess, DamagedSurveyIsReportedByTheOtherProcess )
{
    // The folder is new and holds no survey called Missing.
    const BufferString root = File::makeTempDir( "xprocbad" );
    int status = 0;
    const std::string out = runBatch(
	BufferString("info '",root.buf(),"' Missing"), status );
    // The -1 of a failed popen would pass here too, but its output is empty and fails the next
    // check.
    EXPECT_NE( status, 0 );
    EXPECT_NE( out.find(".survey"), std::string::npos ) << out;
    File::removeDir( root.buf() );
}
