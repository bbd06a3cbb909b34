/*
 * Builds the fields that name, colour and place a new pick set, makes the empty set itself, and
 * checks what the user typed. The Z field works in display units: it is filled with the survey's Z
 * start times the user factor, and reading it divides by the same factor. Both checks report
 * through uiMSG, and on false the caller must not go on, even though the output argument may
 * already have been written.
 */
#include "uiorvtoolsinput.h"
#include "uicolorinput.h"
#include "uigeninput.h"
#include "uimsg.h"
#include "ioman.h"
#include "ptrman.h"
#include "survinfo.h"
#include <algorithm>
#include <cmath>

namespace OrvTools
{

uiGenInput* makeZField( uiParent* p )
{
    const ZDomain::Def& zdef = SI().zDomain();
    const float zstart = SI().zRange(true).start * zdef.userFactor();
    uiString lbl( "Z Value " );
    lbl.append( zdef.uiUnitStr(true) );
    return new uiGenInput( p, lbl, FloatInpSpec(zstart) );
}


void makeNewPickSetFields( uiParent* p, uiGenInput*& namefld,
			   uiGenInput*& zfld, uiColorInput*& colfld )
{
    namefld = new uiGenInput( p, uiString("Name for new polygon"),
			      StringInpSpec() );
    zfld = makeZField( p );
    zfld->attach( uiBaseObject::rightOf, namefld );
    colfld = new uiColorInput( p,
		uiColorInput::Setup(OD::getRandStdDrawColor())
			.lbltxt(uiStrings::sColor()) );
    colfld->attach( uiBaseObject::alignedBelow, namefld );
}


RefMan<Pick::Set> newPickSet( const char* nm, const OD::Color& col,
			      Pick::Set::Disp::Connection conn )
{
    RefMan<Pick::Set> ps = new Pick::Set( nm );
    ps->setColor( col );
    ps->setLineStyle( OD::LineStyle(OD::LineStyle::Solid,1,col) );
    ps->setConnection( conn );
    return ps;
}


bool getSurveyZ( const uiGenInput& fld, float& z )
{
    const float dispz = fld.getFValue();
    if ( mIsUdf(dispz) )
    {
	uiMSG().error(
		uiString("Z value is undefined. Please enter a valid value") );
	return false;
    }

    z = dispz / SI().zDomain().userFactor();
    // The ends count as inside, also after the trip through display units.
    const StepInterval<float> zrg = SI().zRange( false );
    // A thousandth of a step absorbs the float rounding of multiplying and then dividing by the
    // user factor: with a step of 0.004 that is 0.000004, so typing an end of the range raises no
    // question.
    const double eps = 1e-3 * std::fabs( zrg.step );
    const double zmin = std::min( zrg.start, zrg.stop ) - eps;
    const double zmax = std::max( zrg.start, zrg.stop ) + eps;
    if ( z >= zmin && z <= zmax )
	return true;
    return uiMSG().askContinue( uiString("Z Value is outside survey Z range") );
}


bool getNewPickSetName( const uiGenInput& fld, BufferString& nm )
{
    nm = fld.text();
    nm.trimBlanks();
    if ( nm.isEmpty() )
    {
	uiMSG().error( uiString("Please specify a name for the polygon") );
	return false;
    }

    // Only entries of the pick set group count, so an object of another kind with this name raises
    // no question.
    PtrMan<IOObj> existing = IOM().getLocal( nm,
				PickSetTranslatorGroup::sGroupName() );
    if ( !existing )
	return true;
    return uiMSG().askOverwrite(
	    uiString("Overwrite existing '%1'?").arg(nm) );
}

} // namespace OrvTools
