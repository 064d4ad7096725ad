"""Scenarios, grouped by what they prove; importing registers them in this order."""

from scenarios import test_search, test_routes, test_settings, test_jokes, test_window, test_links, test_desktop, test_looks  # noqa: F401
from scenarios import test_access, test_peresadki, test_route_stops, test_orca  # noqa: F401,E402
from scenarios import test_screenshot  # noqa: F401,E402
from scenarios import test_signals, test_settings_files  # noqa: F401,E402
from scenarios import test_trays, test_wayland  # noqa: F401,E402
