#pragma once
// Builds the ISO WKB of one geometry by driving the gpkg kit's writer.
// Internal to featurestore.

#include "gpkgwkb.h"

#include <string>
#include <vector>

class WkbBuilder
{
public:
			WkbBuilder();
			~WkbBuilder();

    bool		writePoint(double x,double y);
    bool		writeLineString(const std::vector<double>&);
    bool		writePolygon(const std::vector<std::vector<double>>&);

			//! The bytes after a successful write, else empty
    std::string		result();
    const std::string&	errorMsg() const	{ return errmsg_; }

protected:

    Gpkg::WkbWriter	writer_;
    std::string		errmsg_;

    bool		writeCoords(const std::vector<double>&,int geomtype);
    bool		check(int rc);
};
