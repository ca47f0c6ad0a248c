#pragma once

// The provinces, once for every window that names one: the service's area
// ids and names in the service's order, with what the home lists and the
// famous-school page show of them. The table is constant (built by the
// compiler).

struct Province {
    int id;
    const wchar_t* name;
    // Shown by the home lists' province strip and buttons (30 of the 34).
    bool on_home_lists;
    // The famous-school page's list cache file: the names stored files
    // already carry.
    const wchar_t* cache_file;
    // The famous-school page's chooser button (skin MXHJAreaSelect.xml).
    const wchar_t* button;
};

// The 34 provinces in the service's order.
const Province* ProvincesBegin();
const Province* ProvincesEnd();
