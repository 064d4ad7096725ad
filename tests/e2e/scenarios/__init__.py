"""Scenarios, grouped by what they prove; importing registers them in this order."""

from scenarios import test_search, test_routes, test_settings, test_jokes, test_window, test_links, test_desktop, test_trays, test_wayland  # noqa: F401
