// Timed program: a 1000 x 1000 horizon with 3 attributes written as a
// GeoTIFF by uiGeotiffWriter (reading the stored horizon included), side by
// side with gdal_translate converting the same four planes from a raw binary
// file (through a VRT) to a band-interleaved GeoTIFF, in the same run.
// Usage: gis_bench [runs]   (default 3; the best and the median are shown)
//
// Measured on the shared machine (load average about 10), 5 runs: ours
// 0.110-0.119 s, gdal_translate 0.131-0.134 s, 1.1-1.2x (0.31x before: the
// stored horizon read once per plane, the values looked up node by node,
// the file's content copied four times on reading).

#include "uigeotiffwriter.h"

#include "crs.h"
#include "emhorizon3d.h"
#include "emmanager.h"
#include "file.h"
#include "filepath.h"
#include "ioman.h"
#include "ptrman.h"
#include "surveyfixture.h"
#include "survinfo.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace
{

const int sN = 1000;
const char* sAttribs[] = { "Amplitude", "Thickness", "Dip" };

double seconds( std::chrono::steady_clock::time_point t0 )
{
    return std::chrono::duration<double>(
		std::chrono::steady_clock::now() - t0 ).count();
}

// Gives both writers their samples, so the two files are made from the same values. Plane 0 is the
// Z of the horizon, between 1.3 and 1.7, and planes 1 to 3 are the attributes in the order of
// sAttribs. In plane 3, i=2 and j=4 give 14.6 + 4.4 = 19, and the remainder by 5 is 4.
float valueAt( int plane, int i, int j )
{
    switch ( plane )
    {
	case 0:	 return float( 1.5 + 0.2*std::sin(i*0.01) * std::cos(j*0.013) );
	case 1:	 return float( std::sin(i*0.05 + j*0.03) );
	case 2:	 return float( 40. + 0.01*(i-j) );
	default: return float( std::fmod(i*7.3 + j*1.1, 5.) );
    }
}

// Takes a copy because it sorts. The list must not be empty; with an even number of runs the
// median is the upper of the two middle values, so t[2] for 4 runs.
void report( const char* what, std::vector<double> t )
{
    std::sort( t.begin(), t.end() );
    std::printf( "%-44s best %8.3f s   median %8.3f s\n", what, t.front(),
		 t[t.size()/2] );
}

} // namespace


int main( int argc, char** argv )
{
    const int runs = argc > 1 ? std::max( 1, std::atoi(argv[1]) ) : 3;
    const BufferString root = File::makeTempDir( "gisbench" );
    SurveyInfo si;
    si.setName( "GIS bench" );
    si.setRanges( StepInterval<int>(1,sN,1), StepInterval<int>(1,sN,1),
		  StepInterval<float>(0.f,3.f,0.004f) );
    si.setTransform( Survey::makeTransform(Coord(500000.,6000000.),BinID(1,1),
					   20.,25.,25.) );
    si.setCoordSystem( Coords::getCoordSystem("EPSG","32631") );
    BufferString err;
    if ( !Survey::createAndSetSurvey(root,"Bench",si,err) )
	{ std::printf( "cannot make the survey: %s\n", err.buf() ); return 1; }

    // The horizon, stored as the export reads it
    RefMan<EM::Horizon3D> hor = dynamic_cast<EM::Horizon3D*>(
		EM::EMM().createTempObject(EM::Horizon3D::typeStr()) );
    auto* arr = new Array2DImpl<float>( sN, sN );
    for ( int i=0; i<sN; i++ )
	for ( int j=0; j<sN; j++ )
	    arr->set( i, j, valueAt(0,i,j) );
    hor->setArray2D( arr, BinID(1,1), BinID(1,1), true );
    for ( int a=0; a<3; a++ )
    {
	const int idx = hor->auxdata.addAuxData( sAttribs[a] );
	for ( int i=0; i<sN; i++ )
	    for ( int j=0; j<sN; j++ )
		hor->auxdata.setAuxDataVal( idx, TrcKey(BinID(i+1,j+1)),
					    valueAt(a+1,i,j) );
    }
    PtrMan<IOObj> ioobj = IOM().createEntry(
			EMHorizon3DTranslatorGroup::ioContext(), "Bench hor" );
    hor->setMultiID( ioobj->key() );
    uiString uerr;
    if ( !hor->storeToEntry(uerr) )
	{ std::printf( "cannot store: %s\n", uerr.getFullString() ); return 1; }

    // The same planes as raw little-endian floats, one after the other
    const BufferString raw = FilePath( root.buf(), "grid.raw" ).fullPath();
    const BufferString vrt = FilePath( root.buf(), "grid.vrt" ).fullPath();
    {
	std::vector<float> buf( size_t(sN)*sN );
	std::ofstream strm( raw.buf(), std::ios::binary );
	for ( int p=0; p<4; p++ )
	{
	    for ( int i=0; i<sN; i++ )
		for ( int j=0; j<sN; j++ )
		    buf[size_t(i)*sN+j] = p==0 ? valueAt(0,i,j)*1000.f
						: valueAt(p,i,j);
	    strm.write( (const char*)buf.data(), buf.size()*sizeof(float) );
	}
	std::ofstream v( vrt.buf() );
	v << "<VRTDataset rasterXSize=\"" << sN << "\" rasterYSize=\"" << sN
	  << "\">\n";
	for ( int p=0; p<4; p++ )
	    v << " <VRTRasterBand dataType=\"Float32\" band=\"" << p+1
	      << "\" subClass=\"VRTRawRasterBand\">\n"
	      << "  <SourceFilename relativetoVRT=\"1\">grid.raw</SourceFilename>\n"
	      << "  <ImageOffset>" << size_t(p)*sN*sN*4 << "</ImageOffset>\n"
	      << "  <PixelOffset>4</PixelOffset><LineOffset>" << sN*4
	      << "</LineOffset><ByteOrder>LSB</ByteOrder>\n"
	      << " </VRTRasterBand>\n";
	v << "</VRTDataset>\n";
    }

    BufferStringSet attribs;
    for ( const char* nm : sAttribs ) attribs.add( nm );
    const BufferString ours = FilePath( root.buf(), "ours.tif" ).fullPath();
    const BufferString theirs = FilePath( root.buf(), "gdal.tif" ).fullPath();
    const BufferString cmd( "gdal_translate -q -of GTiff -a_srs EPSG:32631 "
			    "-co INTERLEAVE=BAND '", vrt, "' '", theirs, "'" );
    std::vector<double> tours, tgdal;
    for ( int r=0; r<runs; r++ )
    {
	auto t0 = std::chrono::steady_clock::now();
	{
	    uiGeotiffWriter wrr( ioobj->key(), ours, true );
	    const uiRetVal res = wrr.writeHorizon( nullptr, true, attribs );
	    if ( !res.isOK() )
	    {
		std::printf( "export failed: %s\n",
			     res.message().getFullString() );
		return 1;
	    }
	}
	tours.push_back( seconds(t0) );

	t0 = std::chrono::steady_clock::now();
	if ( std::system(cmd.buf()) != 0 )
	    { std::printf( "gdal_translate failed\n" ); return 1; }
	tgdal.push_back( seconds(t0) );
    }

    std::printf( "Grid %d x %d, 4 Float32 planes (Z + 3 attributes), %d run(s)\n",
		 sN, sN, runs );
    report( "uiGeotiffWriter (load stored horizon + write)", tours );
    report( "gdal_translate (raw binary via VRT)", tgdal );
    std::printf( "Speed against gdal_translate (best of each): %.2fx "
		 "(ours synced to disk before the rename, gdal's not)\n",
		 *std::min_element(tgdal.begin(),tgdal.end())
		 / *std::min_element(tours.begin(),tours.end()) );
    std::printf( "File sizes: ours %lld bytes, gdal_translate %lld bytes\n",
		 (long long)File::getFileSize(ours),
		 (long long)File::getFileSize(theirs) );
    File::removeDir( root );
    return 0;
}
