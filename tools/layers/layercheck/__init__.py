"""The layer check's rules, one module for each kind (check_layers.py runs them)."""
