// Loads a catalogue file and ends: the process's peak memory is the load's.
//
//   load_catalogue FILE

#include "catalogue/CatalogueColumns.h"
#include "catalogue/CatalogueLoader.h"
#include "grid/StringGrid.h"

#include <exception>
#include <iostream>

using namespace yomikura;

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: load_catalogue FILE\n";
        return 2;
    }
    try {
        StringGrid catalogue(kCatalogueColumnCount);
        writeCaptions(catalogue);
        const CatalogueLoadResult result = ReadCSV(argv[1], catalogue);
        std::cout << result.count << " records, " << result.shortLines << " short lines\n";
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
