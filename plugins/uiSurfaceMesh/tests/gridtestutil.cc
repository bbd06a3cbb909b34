/*
 * Builds run parameters, gridders and stored horizons for the gridding tests, and runs reference
 * scripts as separate processes. A test takes the blocks from makePar, adds its own input keys,
 * and has makeGridder turn them into a gridder, which it runs itself or through runForDoubleGrid.
 * Failures to make a gridder or store a horizon are recorded without stopping the test, so callers
 * must still check for null or an undefined key. runOracle passes text through two temporary files
 * named by tmpPath.
 */
#include "gridtestutil.h"

#include "emhorizon3d.h"
#include "ioman.h"
#include "numtext.h"
#include "ptrman.h"
#include "survinfo.h"
#include "surveyfixture.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

void gridtest::setSurvey( const StepInterval<int>& inlrg,
			  const StepInterval<int>& crlrg,
			  double inlbin, double crlbin )
{
    SurveyInfo si;
    si.setName( "Gridding test" );
    si.setRanges( inlrg, crlrg, StepInterval<float>(0.f,2.f,0.004f) );
    si.setWorkRanges( inlrg, crlrg, StepInterval<float>(0.f,2.f,0.004f) );
    // The start of both ranges is tied to the fixed coordinate. With an inlbin of 12.5, the inline
    // two numbers further on lies 25 XY units away.
    si.setTransform( Survey::makeTransform(Coord(500000.,6000000.),
		     BinID(inlrg.start,crlrg.start),20.,inlbin,crlbin) );
    si.setSurvDataType( SurveyInfo::Both2DAnd3D );
    Survey::setCurrentInfo( si );
}


IOPar gridtest::makePar( const char* method, const TrcKeySampling& hs,
			 int scope, float radius, int maxpts )
{
    IOPar inpar;
    inpar.set( orvGridder2D::sKeyVersion(), orvGridder2D::sCurrentVersion() );
    inpar.set( orvGridder2D::sKeyContourPolyNr(), 0 );
    IOPar gridpar;
    gridpar.set( orvGridder2D::sKeyVersion(), orvGridder2D::sCurrentVersion() );
    gridpar.set( orvGridder2D::sKeyScopeType(), scope );
    hs.fillPar( gridpar );
    gridpar.set( orvGridder2D::sKeyMethod(), method );
    // An undefined radius or maximum leaves its key out altogether, instead of storing the
    // undefined value as a setting.
    if ( !mIsUdf(radius) )
	gridpar.set( orvGridder2D::sKeySearchRadius(), radius );
    if ( !mIsUdf(maxpts) )
	gridpar.set( orvGridder2D::sKeyMaxPoints(), maxpts );
    IOPar par;
    // Merging puts the block name before each key, the form in which makeGridder looks up the
    // method.
    par.mergeComp( inpar, orvGridder2D::sKeyInput() );
    par.mergeComp( gridpar, orvGridder2D::sKeyGridDef() );
    return par;
}


// The caller owns the returned gridder.
orvGridder2D* gridtest::makeGridder( const IOPar& par )
{
    BufferString method;
    par.get( IOPar::compKey(orvGridder2D::sKeyGridDef(),
			    orvGridder2D::sKeyMethod()), method );
    orvGridder2D* gdr = orvGridder2D::create( method );
    EXPECT_NE( gdr, nullptr ) << method.buf();
    if ( gdr && !gdr->usePar(par) )
    {
	// The message is read before the delete, as it comes from the gridder itself.
	ADD_FAILURE() << "usePar: " << gdr->errMsg().getFullString();
	delete gdr;
	return nullptr;
    }
    return gdr;
}


std::vector<double> gridtest::runForDoubleGrid( orvGridder2D& gdr )
{
    gdr.keepDoubleGrid( true );
    std::vector<double> res;
    // The || chain stops at the first failure, so gridding is not tried after a failed
    // preparation.
    if ( !gdr.prepareForGridding(nullptr) || !gdr.executeGridding(nullptr) ||
	 !gdr.getDoubleGrid() )
	return res;
    const Array2D<double>* grid = gdr.getDoubleGrid();
    // The values are copied, so the result outlives the gridder and its grid.
    res.assign( grid->getData(), grid->getData()+grid->totalSize() );
    return res;
}


MultiID gridtest::storeHorizon( EM::Horizon3D& hor, const char* nm )
{
    PtrMan<IOObj> ioobj = IOM().createEntry(
		EMHorizon3DTranslatorGroup::ioContext(), nm );
    EXPECT_TRUE( ioobj ) << nm;
    if ( !ioobj )
	return MultiID::udf();
    // The horizon must have its key before the saver is made from it.
    hor.setMultiID( ioobj->key() );
    PtrMan<Executor> saver = hor.saver();
    const bool saved = saver && saver->execute();
    EXPECT_TRUE( saved ) << nm;
    return saved ? ioobj->key() : MultiID::udf();
}


std::string gridtest::numText( double v )
{
    char buf[64];
    // 17 significant digits are enough to read any finite double back unchanged; 0.1 becomes
    // 0.10000000000000001.
    std::snprintf( buf, sizeof(buf), "%.17g", v );
    return buf;
}


std::string gridtest::tmpPath( const std::string& stem )
{
    static int counter = 0;
    // The process ID keeps test programs running side by side apart, and the counter keeps calls
    // within one program apart.
    return std::string(ORV_BINARY_DIR) + "/tests/" + stem + "-" +
	   std::to_string(getpid()) + "-" + std::to_string(counter++);
}


bool gridtest::runOracle( const std::string& script, const std::string& input,
			  std::string& output, std::string& err,
			  const std::string& extraargs )
{
    const std::string inpath = tmpPath( "grid-oracle-in" );
    const std::string outpath = tmpPath( "grid-oracle-out" );
    {
	// The inner block closes the stream, so the input is written out before the script opens it.
	std::ofstream strm( inpath );
	strm << input;
	if ( !strm ) { err = "cannot write " + inpath; return false; }
    }
    // The quotes keep paths with spaces whole; extraargs stays unquoted so that the shell splits
    // it into separate arguments.
    const std::string cmd = std::string("'") + ORV_PYTHON + "' '" +
	ORV_SOURCE_DIR + "/tests/oracles/" + script + "' '" + inpath +
	"' '" + outpath + "' " + extraargs;
    const int rc = std::system( cmd.c_str() );
    std::remove( inpath.c_str() );
    if ( rc != 0 )
    {
	err = "oracle failed (" + std::to_string(rc) + "): " + cmd;
	// A script that failed may have left part of its output behind.
	std::remove( outpath.c_str() );
	return false;
    }
    std::ifstream strm( outpath );
    std::stringstream ss;
    ss << strm.rdbuf();
    output = ss.str();
    std::remove( outpath.c_str() );
    return true;
}


std::vector<double> gridtest::numbers( const std::string& txt )
{
    std::vector<double> res;
    std::istringstream strm( txt );
    std::string tok;
    // Words that do not parse are skipped, so a position in the result need not match the position
    // of the word in the text.
    while ( strm >> tok )
	{ double v = 0; if ( OD::parseNum(tok.c_str(),v) ) res.push_back( v ); }
    return res;
}
