/*
 * Reports readiness for output setup only when all outputs are enabled, and fetches input 0's
 * samples for a position.
 */
#include "attribspectral.h"

namespace Attrib
{

SpectralProvider::SpectralProvider( Desc& desc )
    : Provider(desc)
{
}


SpectralProvider::~SpectralProvider()
{
}


bool SpectralProvider::areAllOutputsEnabled() const
{
    for ( int out=0; out<nrOutputs(); out++ )
	if ( !isOutputEnabled(out) )
	    return false;
    return true;
}


bool SpectralProvider::prepPriorToOutputSetup()
{
    return areAllOutputsEnabled();
}


bool SpectralProvider::getInputData( const BinID& relpos, int zintv )
{
    Provider* inp = getInput( 0 );
    inputdata_ = inp ? inp->getData( relpos, zintv ) : nullptr;
    // A missing input and an input without data fail alike, with dataidx_ left as it was.
    if ( !inputdata_ )
	return false;

    dataidx_ = getDataIndex( 0 );
    return true;
}

} // namespace Attrib
