"""Castlefront map generator: terrain plans, checks, Tiled JSON output and previews."""
