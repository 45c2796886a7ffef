"""Pack-level and display-level data of the model that belong to no single capability: identity,
the quantity kinds, the question-language labels and the context terms, and the topic order."""

MODEL_ID = "cell_molecular_biology"
DISTRIBUTION = "cell-molecular-biology-tavrel"
VERSION = "1.0.0"
DISPLAY = "Cell and Molecular Biology"
FIELD = "Life Sciences"
SUMMARY = ("membranes and diffusion, osmosis and membrane potentials, cell growth and the cell cycle, "
           "DNA and RNA melting temperatures and quantification, sequences, PCR and qPCR, gene expression, "
           "enzyme kinetics, inhibition and binding, buffers and dilutions")

# Display topics in the order the display data lists them, each with the authored module that
# holds its capabilities (None while the topic is not yet written).
TOPICS = [
    ("Cell growth", "cell_growth"),
    ("DNA and RNA", "dna_rna"),
    ("Enzyme kinetics", "enzyme_kinetics"),
    ("Enzyme kinetics and binding", "binding"),
    ("Membranes and diffusion", "membranes"),
    ("PCR and gene expression", "pcr_expression"),
    ("Solution biochemistry", "solutions"),
]

# Quantity kinds: name -> (dimension exponents in the order mass, length, time, current,
# temperature, amount, luminous intensity, angle; SI unit text; [difference quantity]).
KINDS = {
    "acceleration": ((0, 1, -2, 0, 0, 0, 0, 0), "m/s^2"),
    "amount": ((0, 0, 0, 0, 0, 1, 0, 0), "mol"),
    "angle": ((0, 0, 0, 0, 0, 0, 0, 1), "rad"),
    "angular_acceleration": ((0, 0, -2, 0, 0, 0, 0, 1), "rad/s^2"),
    "angular_frequency": ((0, 0, -1, 0, 0, 0, 0, 1), "rad/s"),
    "angular_momentum": ((1, 2, -1, 0, 0, 0, 0, 0), "kg*m^2/s"),
    "area": ((0, 2, 0, 0, 0, 0, 0, 0), "m^2"),
    "capacitance": ((-1, -2, 4, 2, 0, 0, 0, 0), "F"),
    "charge": ((0, 0, 1, 1, 0, 0, 0, 0), "C"),
    "conductance": ((-1, -2, 3, 2, 0, 0, 0, 0), "S"),
    "coulomb_constant": ((1, 3, -4, -2, 0, 0, 0, 0), "N*m^2/C^2"),
    "current": ((0, 0, 0, 1, 0, 0, 0, 0), "A"),
    "density": ((1, -3, 0, 0, 0, 0, 0, 0), "kg/m^3"),
    "diffusion_coefficient": ((0, 2, -1, 0, 0, 0, 0, 0), "m^2/s"),
    "dynamic_viscosity": ((1, -1, -1, 0, 0, 0, 0, 0), "Pa*s"),
    "efficiency": ((0, 0, 0, 0, 0, 0, 0, 0), "1"),
    "electric_field": ((1, 1, -3, -1, 0, 0, 0, 0), "N/C"),
    "energy": ((1, 2, -2, 0, 0, 0, 0, 0), "J"),
    "expansion_coefficient": ((0, 0, 0, 0, -1, 0, 0, 0), "1/K"),
    "first_order_rate_constant": ((0, 0, -1, 0, 0, 0, 0, 0), "1/s"),
    "flow_rate": ((0, 3, -1, 0, 0, 0, 0, 0), "m^3/s"),
    "force": ((1, 1, -2, 0, 0, 0, 0, 0), "N"),
    "frequency": ((0, 0, -1, 0, 0, 0, 0, 0), "Hz"),
    "friction_coefficient": ((0, 0, 0, 0, 0, 0, 0, 0), "1"),
    "gas_constant": ((1, 2, -2, 0, -1, -1, 0, 0), "J/(mol*K)"),
    "gravitational_constant": ((-1, 3, -2, 0, 0, 0, 0, 0), "N*m^2/kg^2"),
    "impulse": ((1, 1, -1, 0, 0, 0, 0, 0), "N*s"),
    "inductance": ((1, 2, -2, -2, 0, 0, 0, 0), "H"),
    "intensity": ((1, 0, -3, 0, 0, 0, 0, 0), "W/m^2"),
    "latent_heat": ((0, 2, -2, 0, 0, 0, 0, 0), "J/kg"),
    "length": ((0, 1, 0, 0, 0, 0, 0, 0), "m"),
    "magnetic_field": ((1, 0, -2, -1, 0, 0, 0, 0), "T"),
    "magnetic_flux": ((1, 2, -2, -1, 0, 0, 0, 0), "Wb"),
    "magnification": ((0, 0, 0, 0, 0, 0, 0, 0), "1"),
    "mass": ((1, 0, 0, 0, 0, 0, 0, 0), "kg"),
    "mass_concentration": ((1, -3, 0, 0, 0, 0, 0, 0), "kg/m^3"),
    "membrane_permeability": ((0, 1, -1, 0, 0, 0, 0, 0), "m/s"),
    "molar_absorptivity": ((0, 2, 0, 0, 0, -1, 0, 0), "m^2/mol"),
    "molar_concentration": ((0, -3, 0, 0, 0, 1, 0, 0), "mol/m^3"),
    "molar_energy": ((1, 2, -2, 0, 0, -1, 0, 0), "J/mol"),
    "molar_flux": ((0, -2, -1, 0, 0, 1, 0, 0), "mol/(m^2*s)"),
    "molar_mass": ((1, 0, 0, 0, 0, -1, 0, 0), "kg/mol"),
    "moment_of_inertia": ((1, 2, 0, 0, 0, 0, 0, 0), "kg*m^2"),
    "momentum": ((1, 1, -1, 0, 0, 0, 0, 0), "kg*m/s"),
    "permeability": ((1, 1, -2, -2, 0, 0, 0, 0), "T*m/A"),
    "permittivity": ((-1, -3, 4, 2, 0, 0, 0, 0), "C^2/(N*m^2)"),
    "planck_constant": ((1, 2, -1, 0, 0, 0, 0, 0), "J*s"),
    "power": ((1, 2, -3, 0, 0, 0, 0, 0), "W"),
    "pressure": ((1, -1, -2, 0, 0, 0, 0, 0), "Pa"),
    "reaction_rate": ((0, -3, -1, 0, 0, 1, 0, 0), "mol/(m^3*s)"),
    "refractive_index": ((0, 0, 0, 0, 0, 0, 0, 0), "1"),
    "resistance": ((1, 2, -3, -2, 0, 0, 0, 0), "ohm"),
    "resistivity": ((1, 3, -3, -2, 0, 0, 0, 0), "ohm*m"),
    "second_order_rate_constant": ((0, 3, -1, 0, 0, -1, 0, 0), "m^3/(mol*s)"),
    "specific_heat": ((0, 2, -2, 0, -1, 0, 0, 0), "J/(kg*K)"),
    "speed": ((0, 1, -1, 0, 0, 0, 0, 0), "m/s"),
    "spring_constant": ((1, 0, -2, 0, 0, 0, 0, 0), "N/m"),
    "temperature": ((0, 0, 0, 0, 1, 0, 0, 0), "K"),
    "temperature_difference": ((0, 0, 0, 0, 1, 0, 0, 0), "K", True),
    "time": ((0, 0, 1, 0, 0, 0, 0, 0), "s"),
    "torque": ((1, 2, -2, 0, 0, 0, 0, 0), "N*m"),
    "turn_density": ((0, -1, 0, 0, 0, 0, 0, 0), "1/m"),
    "voltage": ((1, 2, -3, -1, 0, 0, 0, 0), "V"),
    "volume": ((0, 3, 0, 0, 0, 0, 0, 0), "m^3"),
}

# Phrases of the question language naming a kind, with the role the phrase gives the quantity.
LABELS = {
    "absorbance": ["efficiency", "plain"],
    "amount of substance": ["amount", "plain"],
    "cell diameter": ["length", "diameter"],
    "cell radius": ["length", "radius"],
    "cell volume": ["volume", "plain"],
    "concentration": ["molar_concentration", "plain"],
    "diffusion coefficient": ["diffusion_coefficient", "plain"],
    "doubling time": ["time", "period"],
    "elapsed time": ["time", "plain"],
    "extinction coefficient": ["molar_absorptivity", "plain"],
    "final concentration": ["molar_concentration", "final"],
    "flux": ["molar_flux", "plain"],
    "generation time": ["time", "period"],
    "half-life": ["time", "period"],
    "initial concentration": ["molar_concentration", "initial"],
    "mass concentration": ["mass_concentration", "plain"],
    "mass of dna": ["mass", "plain"],
    "melting temperature": ["temperature", "plain"],
    "membrane potential": ["voltage", "plain"],
    "molar mass": ["molar_mass", "plain"],
    "molecular weight": ["molar_mass", "plain"],
    "osmotic pressure": ["pressure", "plain"],
    "path length": ["length", "plain"],
    "permeability": ["membrane_permeability", "plain"],
    "rate constant": ["first_order_rate_constant", "plain"],
    "reaction rate": ["reaction_rate", "plain"],
    "sample volume": ["volume", "plain"],
    "specific growth rate": ["first_order_rate_constant", "plain"],
    "temperature": ["temperature", "plain"],
    "temperature change": ["temperature_difference", "plain"],
    "viscosity": ["dynamic_viscosity", "plain"],
}

# Context terms for reading formula capabilities (this model has none; a small consistent set).
TERMS = {
    "context": [
        {"phrase": "at room temperature", "tag": "room_temperature"},
        {"phrase": "at body temperature", "tag": "body_temperature"},
        {"phrase": "in water", "tag": "aqueous"},
        {"phrase": "in the cytoplasm", "tag": "cytoplasm"},
    ],
    "implied": [
        {"kind": "temperature", "phrase": "at room temperature", "role": "plain", "unit": "K", "value": 298.15},
        {"kind": "temperature", "phrase": "at body temperature", "role": "plain", "unit": "K", "value": 310.15},
        {"kind": "dynamic_viscosity", "phrase": "in water", "role": "plain", "unit": "Pa*s", "value": 0.00089},
    ],
    "kind_tags": {
        "dynamic_viscosity": "aqueous",
        "temperature": "thermal",
    },
    "refine": ["doubling time", "half-life", "initial concentration", "final concentration"],
    "role_default_tags": ["thermal", "aqueous"],
    "sign": ["decreases by", "falls by"],
    "unsupported": [],
}
