#pragma once
// The mistie dashboard: a self-contained HTML page with a sortable table of
// the shown ties, histograms of their Z, phase and amplitude misties before
// (and after) correction and a 3D crossplot of the three. The page is a
// fixed template followed by a script element with the data. Every value
// written into the page is JSON-encoded, so names from the data store show
// as text and never run as script. The libraries load from public content
// delivery addresses, pinned by version and integrity hash; the base of
// those addresses is a setting (a mirror keeps their host/path layout).
//
// Not a window: the analysis window and od_batch write the same page.

#include "bufstring.h"
#include "undefval.h"
#include <string>

class MistieCorrectionData;
class MistieData;

namespace MistieDashboard
{
    struct Input
    {
			Input( const MistieData& ties,
			       const MistieCorrectionData& cor )
			    : ties_(ties), cor_(cor)	{}
	const MistieData&	ties_;
	// With entries, each row also carries the residuals.
	const MistieCorrectionData& cor_;
	// Undefined: every tie is shown.
	float		minquality_ = mUdf(float);
	// The survey's Z unit in parentheses: "(ms)".
	BufferString	zunit_;
    };

    // The whole page.
    std::string		page(const Input&);
    // The part after the template: the data script and the closing text.
    std::string		dataPart(const Input&);
    // The fixed part, before the data.
    std::string		templatePart();

    // Written over fnm (atomically).
    bool		write(const Input&,const char* fnm,
			      BufferString& errmsg);
    // A new private temp file "mistie_dashboard_XXXXXX.html".
    bool		writeTemp(const Input&,BufferString& fnm,
				  BufferString& errmsg);

    // Base of the library addresses; "https://" by default, or the
    // environment's ORV_MISTIE_CDN_BASE, or what was set (empty: default).
    BufferString	cdnBase();
    void		setCdnBase(const char*);
    const char*		sKeyCdnBaseEnv();

    // A JSON string literal; also <, >, & and U+2028/U+2029 as \uXXXX, so
    // that the text cannot end the script element it stands in.
    std::string		jsonString(const char*);
    // Locale-free shortest form; null for non-finite values and |v| >= 1e30,
    // 0 for -0.
    std::string		jsonNumber(double);
    std::string		jsonNumber(float);
    std::string		jsonNumber(int);
}
