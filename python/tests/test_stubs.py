"""The type stubs against the module: every function and method the stubs
declare takes the arguments the module's own signature (the first line of
its docstring, which pybind11 writes) gives, by the same names, of the same
kinds, with the same defaults. mypy's stubtest (the ctest Python.StubTest)
checks the rest, but cannot see these signatures."""
import ast
import pathlib

import tapewise

STUBS = pathlib.Path(tapewise.__file__).with_name("__init__.pyi")


def arguments(function):
    """(name, kind, default) for each argument of an ast function: the
    default as "= " and its value's repr, or "" where there is none."""
    given = function.args
    positional = given.posonlyargs + given.args
    defaults = [None] * (len(positional) - len(given.defaults)) + given.defaults
    kinds = ["positional"] * len(given.posonlyargs) + ["either"] * len(given.args)
    found = [(arg.arg, kind, default) for arg, kind, default in zip(positional, kinds, defaults)]
    found += [(arg.arg, "keyword", default)
              for arg, default in zip(given.kwonlyargs, given.kw_defaults)]
    assert given.vararg is None and given.kwarg is None, ast.dump(given)
    return [(name, kind, "" if default is None else f"= {ast.literal_eval(default)!r}")
            for name, kind, default in found]


def is_property(function):
    return any(isinstance(decorator, ast.Name) and decorator.id == "property"
               for decorator in function.decorator_list)


def stub_signatures():
    """Each function and method of the stubs, by its path: its arguments."""
    tree = ast.parse(STUBS.read_text())
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}
    signatures = {}

    def add(path, function):
        # Of overloads, the first, which has every default.
        signatures.setdefault(path, arguments(function))

    def with_bases(cls):
        yield cls
        for base in cls.bases:
            if isinstance(base, ast.Name) and base.id in classes:
                yield from with_bases(classes[base.id])

    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            add(node.name, node)
        elif isinstance(node, ast.ClassDef) and not node.name.startswith("_"):
            for cls in with_bases(node):
                for item in cls.body:
                    if isinstance(item, ast.FunctionDef) and not is_property(item):
                        add(f"{node.name}.{item.name}", item)
    return signatures


def module_signature(path):
    """The arguments the module's own signature gives the function at path."""
    runtime = tapewise
    for name in path.split("."):
        runtime = getattr(runtime, name)
    first = (runtime.__doc__ or "").partition("\n")[0]
    name = path.rpartition(".")[2]
    if not first.startswith(name + "("):
        return f"no signature: {first!r}"
    (function,) = ast.parse(f"def {first}: pass").body
    return arguments(function)


def test_stub_signatures_as_the_module():
    stubs = stub_signatures()
    assert {"encode", "Encoder.__init__", "Encoder.write", "PartKind.__int__"} <= set(stubs)
    assert {path: module_signature(path) for path in stubs} == stubs


def test_a_signature_read_as_written():
    """The reading of a signature that both sides share, on one written out."""
    (function,) = ast.parse(
        "def f(self, data, /, leader=0, trailer=0o100, *, counts=False, sink=None): pass").body
    assert arguments(function) == [
        ("self", "positional", ""), ("data", "positional", ""), ("leader", "either", "= 0"),
        ("trailer", "either", "= 64"), ("counts", "keyword", "= False"),
        ("sink", "keyword", "= None")]
