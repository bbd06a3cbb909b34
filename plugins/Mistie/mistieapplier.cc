/*
 * Registers an attribute that corrects traces with one entry of a correction file: first a Z
 * shift, then a phase rotation, then an amplitude scalar. The constructor reads the file and the
 * flags, and keeps a failure in fileerr_ until prepPriorToBoundsCalc can return it. That step also
 * sizes margin_, prepareForComputeData picks the entry for the line or volume, and getInputData
 * stores the input that computeData reads. computeData is const and relies on all these values
 * being set before it runs.
 */
#include "mistieapplier.h"
#include "mistietrace.h"

#include "attribfactory.h"
#include "attribparam.h"
#include "errmsg.h"
#include "survgeom2d.h"
#include "survinfo.h"
#include <cmath>
#include <vector>

namespace Attrib
{

// Without a correction file nothing can be applied: told before any output
// is made.
static bool checkApplierValues( const Desc& desc, uiString& err )
{
    // An empty value falls back on the parameter's default, as in the constructor. A name of
    // blanks alone is refused too.
    const ValParam* par = desc.getValParam( MistieApplier::mistieFileStr() );
    BufferString fnm( par ? par->getStringValue() : "" );
    if ( par && fnm.isEmpty() )
	fnm = par->getDefaultStringValue();
    if ( !fnm.trimBlanks().isEmpty() )
	return true;
    err = uiString( BufferString("MistieApplier '",desc.userRef(),
		    "': no mistie correction file given (parameter '")
		    .add(MistieApplier::mistieFileStr()).add("')") );
    return false;
}


void MistieApplier::initClass()
{
    Desc* desc = new Desc( attribName(), nullptr, nullptr );
    desc->ref();
    desc->addParam( new StringParam(mistieFileStr()) );
    for ( const char* key : { applyShiftStr(), applyPhaseStr(),
			      applyAmpStr() } )
    {
	BoolParam* par = new BoolParam( key );
	par->setDefaultValue( true );
	desc->addParam( par );
    }
    desc->addInput( InputSpec("Data",true) );
    desc->setNrOutputs( 7, 1 );
    desc->setLocality( Desc::SingleTrace );
    desc->setValueChecker( checkApplierValues );
    PF().addDesc( desc, createInstance );
    desc->unRef();
}


mAttribCreateInstance( MistieApplier )


static bool getFlag( const Desc& desc, const char* key )
{
    const BoolParam* par = dynamic_cast<const BoolParam*>(
					desc.getValParam(key) );
    // A missing parameter counts as on; one that is not set takes its default, which initClass
    // makes true.
    if ( !par ) return true;
    return par->isSet() ? par->getBoolValue() : par->getDefaultBoolValue();
}


MistieApplier::MistieApplier( Desc& desc )
    : Provider(desc)
{
    if ( !isOK() ) return;

    const ValParam* filepar = desc.getValParam( mistieFileStr() );
    if ( filepar )
    {
	filename_ = filepar->getStringValue();
	if ( filename_.isEmpty() )
	    filename_ = filepar->getDefaultStringValue();
    }
    applyshift_ = getFlag( desc, applyShiftStr() );
    applyphase_ = getFlag( desc, applyPhaseStr() );
    applyamp_ = getFlag( desc, applyAmpStr() );
    const BufferString what( "MistieApplier - mistie correction file '",
			     filename_, "'" );
    if ( filename_.isEmpty() )
	fileerr_ = BufferString( "MistieApplier - no mistie correction file"
				 " given (parameter '", mistieFileStr(), "')" );
    else if ( !corrs_.read(filename_) )
	fileerr_ = BufferString( what, " cannot be read: ", corrs_.errMsg() );
    else if ( corrs_.size() < 1 )
	fileerr_ = BufferString( what, " holds no corrections" );
    if ( !fileerr_.isEmpty() )
	ErrMsg( fileerr_ );
}


bool MistieApplier::prepPriorToBoundsCalc()
{
    if ( !fileerr_.isEmpty() )
	{ errmsg_ = uiString( fileerr_ ); return false; }

    // Shifts beyond the Hilbert half length need their own margin; in
    // double, as a shift from the file may be any size.
    const double step = double( zFactor() ) * getRefStep();
    // The full survey Z range, scaled to the units of the file's shifts so that the two can be
    // compared.
    const float tracelen = SI().zRange(false).width() * zFactor();
    if ( !corrs_.checkZShifts(tracelen,filename_) )
    {
	fileerr_ = corrs_.errMsg();
	ErrMsg( fileerr_ );
	errmsg_ = uiString( fileerr_ );
	return false;
    }
    double maxsamps = 0.;
    for ( int idx=0; idx<corrs_.size() && step > 0.; idx++ )
    {
	const double samps = std::fabs( double(corrs_.getZCor(idx)) ) / step;
	// The negated test also refuses a NaN shift, and the limit keeps the int conversion of
	// maxsamps below from overflowing.
	if ( !(samps <= cMaxShiftSamples) )
	{
	    fileerr_ = BufferString( "MistieApplier - mistie correction file '",
		filename_, "': the Z shift of '", corrs_.getDataName(idx),
		"' is beyond " ).add( cMaxShiftSamples ).add( " samples" );
	    ErrMsg( fileerr_ );
	    errmsg_ = uiString( fileerr_ );
	    return false;
	}
	maxsamps = std::max( maxsamps, samps );
    }
    // With a step of 4, a largest shift of 10 is 2.5 samples, so m = 30 + 3 + 2 = 35. All entries
    // count, as the one that applies is looked up later, in prepareForComputeData.
    const int m = cHilbertHalfLen + int( std::ceil(maxsamps) ) + 2;
    margin_ = Interval<int>( -m, m );
    return Provider::prepPriorToBoundsCalc();
}


bool MistieApplier::prepareForComputeData()
{
    BufferString key;
    if ( is2D() )
	key = Survey::GM().getName( getGeomID() );
    else
    {
	const Desc* inp = getDesc().getInput( 0 );
	key.add( "3D_" ).add( inp ? inp->userRef() : "" );
    }

    // An uncorrected line must not pass for a corrected one
    if ( !corrs_.get(key,zshift_,phase_,ampscalar_) )
    {
	const BufferString msg( "MistieApplier::prepareForComputeData - no "
		"mistie corrections for: ", key );
	errmsg_ = uiString( BufferString(msg," (in '",filename_).add("')") );
	ErrMsg( msg );
	return false;
    }
    return Provider::prepareForComputeData();
}


bool MistieApplier::getInputData( const BinID& relpos, int zintvidx )
{
    Provider* inp = getInput( 0 );
    inputdata_ = inp ? inp->getData( relpos, zintvidx ) : nullptr;
    dataidx_ = getDataIndex( 0 );
    return inputdata_;
}


bool MistieApplier::computeData( const DataHolder& output, const BinID&,
				 int z0, int nrsamples, int ) const
{
    if ( !inputdata_ )
	return false;

    const DataHolder& inp = *inputdata_;
    const int m = margin_.stop;
    // The window starts m samples before z0, so w[m] is the first output sample. The extra samples
    // on both sides give the phase rotation real neighbours at the ends of the output.
    const int nw = nrsamples + 2*m;
    std::vector<float> w( nw );
    const bool doshift = applyshift_ && std::fabs(zshift_) >= 1e-10f;
    if ( !doshift )
    {
	getInputValues( inp, dataidx_, z0-m, nw, w.data() );
    }
    else
    {
	// All samples the input holds are copied, not just the window, since a shifted position can
	// lie outside the window.
	std::vector<float> series( inp.nrsamples_ );
	getInputValues( inp, dataidx_, inp.z0_, inp.nrsamples_, series.data() );
	// The shift in samples is subtracted from the position read, so a positive shift moves events
	// down: with shift 8 and step 4, output sample 100 takes input sample 98.
	const double sampshift = zshift_ / (double(zFactor())*getRefStep());
	for ( int j=0; j<nw; j++ )
	    w[j] = Mistie::interpolateCubic( series.data(), inp.nrsamples_,
			double(z0 + j - m - inp.z0_) - sampshift );
    }

    // Stored NaN or infinity is no value: it would spread through the
    // rotation and reach the output
    for ( auto& v : w )
	if ( !std::isfinite(v) ) v = mUdf(float);

    if ( applyphase_ )
	Mistie::rotatePhase( w.data(), nw, phase_, cHilbertHalfLen );

    // Undefined samples are skipped, because scaling would turn the undefined marker into an
    // ordinary looking number.
    if ( applyamp_ && std::fabs(ampscalar_-1.f) >= 1e-10f )
	for ( auto& v : w )
	    if ( !mIsUdf(v) ) v *= ampscalar_;

    setOutputValues( output, 0, z0, nrsamples, w.data()+m );
    return true;
}

} // namespace Attrib
